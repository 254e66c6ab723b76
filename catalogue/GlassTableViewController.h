#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/PeiDaiDelegate.h"
#include "platform/foundation/Json.h"
#include "platform/ui/CollectionViewController.h"

class RefreshFooter;
class RefreshHeader;

// The frames of one category as a scrolling grid of thumbnails, loaded from the shop server in
// pages of 12: the first page when the grid first comes on screen, the next one on each pull-up,
// everything again on each pull-down. A tap hands the frame to the delegate: its banner, then
// its fitting.
//
// The six lists are parallel (entry i of each describes item i) and hold the server's entries as
// they came. The grid shows as many items as the shortest list holds, so a redraw or a tap never
// reads past any of them.
class GlassTableViewController : public CollectionViewController {
public:
    static constexpr const char* kCellIdentifier = "iPadCell";
    static constexpr Size kItemSize {250, 163};

    GlassTableViewController();
    ~GlassTableViewController() override;
    static std::shared_ptr<GlassTableViewController> create();

    // The grid's own layout: 250 x 163 items, insets of -1 all round, no spacing.
    static std::shared_ptr<CollectionViewFlowLayout> makeLayout();

    void viewDidLoad() override;

    // Asks for page pageIndex() of titStr(); the answer appends a page or shows a toast.
    void initRequest();
    void setupCollectionView();
    // Attaches the refresh header and starts the first load (deferred by the header until the
    // grid is first drawn).
    void addHeader();
    void addFooter();

    // A 0.5-wide grey border, thinner than KQUtil's.
    void setBorderforView(const std::shared_ptr<View>& view);

    int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
        IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView& collectionView, IndexPath indexPath) override;

    [[nodiscard]] const std::string& titStr() const { return m_titStr; }
    void setTitStr(std::string titStr) { m_titStr = std::move(titStr); }
    [[nodiscard]] int32_t pageIndex() const { return m_pageIndex; }
    void setPageIndex(int32_t pageIndex) { m_pageIndex = pageIndex; }
    // Held strongly: the try-on screen lives for the whole run and so does every grid, so the
    // cycle screen -> strip -> grid -> screen is never meant to be broken.
    [[nodiscard]] const std::shared_ptr<PeiDaiDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<PeiDaiDelegate> delegate) { m_delegate = std::move(delegate); }

    [[nodiscard]] const Json& ImgNameArr() const { return m_ImgNameArr; }
    void setImgNameArr(Json list) { m_ImgNameArr = std::move(list); }
    [[nodiscard]] const Json& priceArr() const { return m_priceArr; }
    void setPriceArr(Json list) { m_priceArr = std::move(list); }
    [[nodiscard]] const Json& xingHaoArr() const { return m_xingHaoArr; }
    void setXingHaoArr(Json list) { m_xingHaoArr = std::move(list); }
    [[nodiscard]] const Json& goodIdArr() const { return m_goodIdArr; }
    void setGoodIdArr(Json list) { m_goodIdArr = std::move(list); }
    [[nodiscard]] const Json& dtailUrlArr() const { return m_dtailUrlArr; }
    void setDtailUrlArr(Json list) { m_dtailUrlArr = std::move(list); }
    [[nodiscard]] const Json& webUrlArr() const { return m_webUrlArr; }
    void setWebUrlArr(Json list) { m_webUrlArr = std::move(list); }

    [[nodiscard]] const std::shared_ptr<RefreshHeader>& header() const { return m_header; }
    [[nodiscard]] const std::shared_ptr<RefreshFooter>& footer() const { return m_footer; }

    // The thumbnail address of an entry of ImgNameArr: the shop's base URL, "/", the path as sent.
    [[nodiscard]] static std::string thumbnailAddress(const Json& picturePath);
    // True when the reply's "success" reads "1" and it carries six lists of one length.
    [[nodiscard]] static bool isGoodPage(const Json& reply);

private:
    void headerRefresh();
    void footerLoadMore();
    void pageArrived(const Json& reply);
    void toast(const std::string& text);
    void emptyLists();
    [[nodiscard]] std::size_t itemCount() const;

    std::string m_titStr;
    int32_t m_pageIndex = 0;
    std::shared_ptr<PeiDaiDelegate> m_delegate;
    Json m_ImgNameArr = Json::array();
    Json m_priceArr = Json::array();
    Json m_xingHaoArr = Json::array();
    Json m_goodIdArr = Json::array();
    Json m_dtailUrlArr = Json::array();
    Json m_webUrlArr = Json::array();
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<RefreshFooter> m_footer;
};
