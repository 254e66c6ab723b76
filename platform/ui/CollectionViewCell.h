#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

class CollectionView;

// One item of a collection view: a content view that holds what it shows. A tap selects the item
// through its collection view.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(Rect frame = {});
    static std::shared_ptr<CollectionViewCell> create(Rect frame = {});

    [[nodiscard]] const std::shared_ptr<View>& contentView() const { return m_contentView; }
    [[nodiscard]] const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    // Called before the collection view hands the cell out again.
    virtual void prepareForReuse();

    void touchesBegan(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;
    void layoutSubviews() override;

    // Puts the content view into the cell (create() does it; call it from a subclass's own
    // factory before using the cell's tree).
    void attachChildren();

private:
    friend class CollectionView;

    std::shared_ptr<View> m_contentView;
    std::string m_reuseIdentifier;
    bool m_selected = false;
    bool m_highlighted = false;
    std::weak_ptr<CollectionView> m_collectionView;
};
