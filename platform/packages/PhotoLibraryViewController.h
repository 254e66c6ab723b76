#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Picture.h"
#include "platform/packages/PhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

class Label;
class ThumbnailLoader;

// The photo library's page of the image picker: a scrolling grid of thumbnails of the folder's
// pictures, or a text that says the folder has none. A tap reads the whole picture off the main
// thread and hands it to the pick handler.
class PhotoLibraryViewController : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    using PickHandler = std::function<void(const Picture& original)>;

    static constexpr double kThumbnailSize = 75;
    static constexpr double kSpacing = 4;

    explicit PhotoLibraryViewController(std::filesystem::path folder);
    ~PhotoLibraryViewController() override;
    static std::shared_ptr<PhotoLibraryViewController> create(std::filesystem::path folder);

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
    // Runs on the main thread with the picture of a tapped thumbnail, upright, at full size.
    void setPickHandler(PickHandler handler) { m_pickHandler = std::move(handler); }

    // True once the folder has been read (it is read when the view loads).
    [[nodiscard]] bool isScanned() const { return m_scanned; }
    [[nodiscard]] const std::vector<PhotoLibraryItem>& items() const { return m_items; }
    // True from a tap until its picture is read.
    [[nodiscard]] bool isReadingPicture() const { return m_reading; }
    [[nodiscard]] std::shared_ptr<CollectionView> collectionView() const { return m_collectionView; }
    // Shown when the folder has no pictures.
    [[nodiscard]] std::shared_ptr<Label> emptyLabel() const { return m_emptyLabel; }

    void loadView() override;
    void viewDidLoad() override;

    int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
        IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView& collectionView, IndexPath indexPath) override;

private:
    void scanned(std::vector<PhotoLibraryItem> items);
    void pictureRead(std::optional<Picture> picture);

    std::filesystem::path m_folder;
    PickHandler m_pickHandler;
    std::unique_ptr<ThumbnailLoader> m_thumbnails;
    std::vector<PhotoLibraryItem> m_items;
    bool m_scanned = false;
    bool m_reading = false;
    std::shared_ptr<CollectionView> m_collectionView;
    std::shared_ptr<Label> m_emptyLabel;
};
