/*
 * Shows the library folder as a grid of thumbnails. loadView builds the grid and a hidden empty
 * text. viewDidLoad scans the folder on a global queue and hands the items back on the main thread
 * to scanned, which reloads the grid or shows the text. Cells take thumbnails from the loader's
 * cache or from an asynchronous load. A tap reads the full picture off the main thread, and
 * pictureRead passes it to the pick handler.
 */
#include "platform/packages/PhotoLibraryViewController.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/PhotoThumbnailCell.h"
#include "platform/packages/PictureFileReader.h"
#include "platform/packages/ThumbnailLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kEmptyTextMargin = 24;

std::string emptyText(const std::filesystem::path& folder)
{
    // The message is followed by the folder's path, so the user sees where pictures go.
    return "没有照片\n\n把 JPEG 或 PNG 照片放进这个文件夹：\n" + folder.string();
}

}

// Thumbnails are asked for in pixels: at a screen scale of 2, 75 points becomes 150.
PhotoLibraryViewController::PhotoLibraryViewController(std::filesystem::path folder)
    : m_folder(std::move(folder))
    , m_thumbnails(std::make_unique<ThumbnailLoader>(ImageCache::sharedHandle(),
          static_cast<int>(std::lround(kThumbnailSize * Screen::mainScreen().scale()))))
{
    setTitle("照片");
}

PhotoLibraryViewController::~PhotoLibraryViewController() = default;

std::shared_ptr<PhotoLibraryViewController> PhotoLibraryViewController::create(std::filesystem::path folder)
{
    return std::make_shared<PhotoLibraryViewController>(std::move(folder));
}

void PhotoLibraryViewController::loadView()
{
    const Rect bounds = Screen::mainScreen().bounds();
    auto container = View::create(bounds);
    container->setBackgroundColor(Color::whiteColor());

    auto layout = CollectionViewFlowLayout::create();
    layout->setItemSize({kThumbnailSize, kThumbnailSize});
    layout->setMinimumInteritemSpacing(kSpacing);
    layout->setMinimumLineSpacing(kSpacing);
    layout->setSectionInset({kSpacing, kSpacing, kSpacing, kSpacing});
    // First in the container, so that a navigation controller moves its content below the bars.
    m_collectionView = CollectionView::create(bounds, layout);
    m_collectionView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_collectionView->registerClass([] { return PhotoThumbnailCell::create(); }, PhotoThumbnailCell::kReuseIdentifier);
    auto self = sharedFromThis<PhotoLibraryViewController>();
    m_collectionView->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
    container->addSubview(m_collectionView);

    // Inset 24 points at left and right, and hidden until a scan finds no pictures.
    m_emptyLabel = Label::create(bounds.insetBy(kEmptyTextMargin, 0), emptyText(m_folder));
    m_emptyLabel->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_emptyLabel->setNumberOfLines(0);
    m_emptyLabel->setTextAlignment(TextAlignment::Center);
    m_emptyLabel->setFont(Font::systemFont(15));
    m_emptyLabel->setTextColor(Color::white(0.45));
    m_emptyLabel->setHidden(true);
    container->addSubview(m_emptyLabel);
    setView(container);
}

void PhotoLibraryViewController::viewDidLoad()
{
    auto weakSelf = weakFromThis<PhotoLibraryViewController>();
    // The folder is copied into the task, and the result is delivered only if the controller is
    // still alive.
    Dispatch::toGlobal([weakSelf, folder = m_folder] {
        auto items = PhotoLibrary::scan(folder);
        Dispatch::toMain([weakSelf, items = std::move(items)]() mutable {
            if (auto self = weakSelf.lock())
                self->scanned(std::move(items));
        });
    });
}

void PhotoLibraryViewController::scanned(std::vector<PhotoLibraryItem> items)
{
    m_items = std::move(items);
    m_scanned = true;
    // The empty text and the grid are updated together on the main thread.
    m_emptyLabel->setHidden(!m_items.empty());
    m_collectionView->reloadData();
}

int PhotoLibraryViewController::numberOfItemsInSection(CollectionView&, int)
{
    return static_cast<int>(m_items.size());
}

std::shared_ptr<CollectionViewCell> PhotoLibraryViewController::cellForItemAtIndexPath(CollectionView& collectionView,
    IndexPath indexPath)
{
    // static_pointer_cast relies on loadView having registered PhotoThumbnailCell for this
    // identifier.
    auto cell = std::static_pointer_cast<PhotoThumbnailCell>(
        collectionView.dequeueReusableCell(PhotoThumbnailCell::kReuseIdentifier, indexPath));
    // An index beyond the items returns the cell unfilled.
    if (indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= m_items.size())
        return cell;
    const PhotoLibraryItem& item = m_items[static_cast<std::size_t>(indexPath.item())];
    const std::string key = item.versionKey();
    cell->showItem(key);
    // A cached thumbnail is set at once. Otherwise the load's result goes to the cell, tagged with
    // this item's key, only if the cell still exists.
    if (auto thumbnail = m_thumbnails->cachedThumbnail(item)) {
        cell->setThumbnail(key, std::move(thumbnail));
        return cell;
    }
    std::weak_ptr<PhotoThumbnailCell> weakCell = cell;
    m_thumbnails->loadThumbnail(item, [weakCell, key](std::optional<Picture> thumbnail) {
        if (auto shown = weakCell.lock())
            shown->setThumbnail(key, std::move(thumbnail));
    });
    return cell;
}

void PhotoLibraryViewController::didSelectItemAtIndexPath(CollectionView&, IndexPath indexPath)
{
    // While one picture is being read, further taps are ignored, so at most one read runs at a
    // time.
    if (m_reading || indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= m_items.size())
        return;
    m_reading = true;
    auto weakSelf = weakFromThis<PhotoLibraryViewController>();
    // Only the path is copied into the task, so m_items can change while the read runs.
    Dispatch::toGlobal([weakSelf, path = m_items[static_cast<std::size_t>(indexPath.item())].path] {
        auto picture = PictureFileReader::readUpright(path);
        Dispatch::toMain([weakSelf, picture = std::move(picture)]() mutable {
            if (auto self = weakSelf.lock())
                self->pictureRead(std::move(picture));
        });
    });
}

void PhotoLibraryViewController::pictureRead(std::optional<Picture> picture)
{
    // Cleared on failure too, so a later tap can try again.
    m_reading = false;
    if (!picture) {
        Log::write("PhotoLibrary: the tapped picture could not be read; nothing picked");
        return;
    }
    if (m_pickHandler)
        m_pickHandler(*picture);
}
