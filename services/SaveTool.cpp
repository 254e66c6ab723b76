/*
 * Reads and writes a SaveTool's title and picture through a KeyedArchive under the keys "myTitle"
 * and "myImage".
 */
#include "services/SaveTool.h"

std::shared_ptr<SaveTool> SaveTool::create(const KeyedArchive& coder)
{
    auto tool = create();
    if (auto title = coder.decodeText("myTitle"))
        tool->setMyTitle(std::move(*title));
    if (const auto bytes = coder.decodeData("myImage"))
        tool->setMyImage(Picture::decode(*bytes));
    return tool;
}

void SaveTool::encodeWithCoder(KeyedArchive& coder) const
{
    coder.encodeText(m_myTitle, "myTitle");
    // With no picture, no "myImage" key is written, and create() then reads the picture back as
    // absent.
    if (m_myImage)
        coder.encodeData(m_myImage->encodePNG(), "myImage");
}
