#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class TableView;

// The built-in layouts: Default has one title label filling the row; Value1 a title label on
// the left and a grey detail label on the right.
enum class TableViewCellStyle { Default = 0, Value1 = 1 };

// One row of a table view: a white row with a hairline at its bottom, a content view for what it
// shows, and the built-in labels. A tap selects it through its table.
class TableViewCell : public View {
public:
    static constexpr double kMargin = 15;

    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style, std::string reuseIdentifier);

    [[nodiscard]] TableViewCellStyle style() const { return m_style; }
    [[nodiscard]] const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    [[nodiscard]] const std::shared_ptr<View>& contentView() const { return m_contentView; }
    [[nodiscard]] const std::shared_ptr<Label>& textLabel() const { return m_textLabel; }
    // Null for the Default style.
    [[nodiscard]] const std::shared_ptr<Label>& detailTextLabel() const { return m_detailTextLabel; }

    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Called before the table hands the cell out again; the base clears the highlight and the
    // selection.
    virtual void prepareForReuse();

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

    void layoutSubviews() override;
    void drawContent(Canvas& canvas) override;

private:
    friend class TableView;

    void attachChildren();

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    bool m_selected = false;
    bool m_highlighted = false;
    // Room kept free on the right for the table's section index.
    double m_trailingInset = 0;
    std::weak_ptr<TableView> m_tableView;
};
