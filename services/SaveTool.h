#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Picture.h"
#include "services/KeyedArchive.h"

// An archivable title and picture. The picture goes into the archive as PNG bytes.
class SaveTool {
public:
    static std::shared_ptr<SaveTool> create() { return std::make_shared<SaveTool>(); }
    // Made again from an archive: "myTitle" and "myImage", each left empty when missing or unreadable.
    static std::shared_ptr<SaveTool> create(const KeyedArchive& coder);

    void encodeWithCoder(KeyedArchive& coder) const;

    [[nodiscard]] const std::string& myTitle() const { return m_myTitle; }
    void setMyTitle(std::string myTitle) { m_myTitle = std::move(myTitle); }
    [[nodiscard]] const std::optional<Picture>& myImage() const { return m_myImage; }
    void setMyImage(std::optional<Picture> myImage) { m_myImage = std::move(myImage); }

private:
    std::string m_myTitle;
    std::optional<Picture> m_myImage;
};
