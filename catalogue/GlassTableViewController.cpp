/*
 * Shows one category's frames as a paged thumbnail grid backed by six parallel JSON lists.
 * viewDidLoad builds the grid and attaches a pull-down header and a pull-up footer. The header
 * clears the lists and asks for page 0, while the footer asks for the current m_pageIndex. Each
 * good reply is appended by pageArrived, which then advances the index and redraws. Cells and taps
 * read the lists only below itemCount(), the shortest list's length, and requests hold the
 * controller strongly while the refresh controls hold it weakly.
 */
#include "catalogue/GlassTableViewController.h"

#include <algorithm>
#include <array>

#include "catalogue/GlassListCell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/RefreshFooter.h"
#include "platform/packages/RefreshHeader.h"
#include "platform/ui/ImageView.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"

namespace {

// The page reply's lists, in the order they are appended.
constexpr std::array<const char*, 6> kListKeys {"url_list", "price_list", "bn_list", "goodsid_list", "taobao_url",
    "web_url"};

// Returns null when the list is not an array or the index is past its end, so callers test one
// pointer instead of two conditions.
const Json* entryAt(const Json& list, std::size_t index)
{
    if (!list.is_array() || index >= list.size())
        return nullptr;
    return &list[index];
}

} // namespace

GlassTableViewController::GlassTableViewController()
    : CollectionViewController(makeLayout())
{
}

GlassTableViewController::~GlassTableViewController()
{
    Log::write("GlassTableViewController dealloc: " + m_titStr);
}

std::shared_ptr<GlassTableViewController> GlassTableViewController::create()
{
    return std::make_shared<GlassTableViewController>();
}

std::shared_ptr<CollectionViewFlowLayout> GlassTableViewController::makeLayout()
{
    auto layout = CollectionViewFlowLayout::create();
    layout->setItemSize(kItemSize);
    layout->setSectionInset(EdgeInsets {-1, -1, -1, -1});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    layout->setScrollDirection(CollectionScrollDirection::Vertical);
    return layout;
}

void GlassTableViewController::viewDidLoad()
{
    CollectionViewController::viewDidLoad();
    emptyLists();
    setupCollectionView();
    addHeader();
    addFooter();
}

// Resets each list to an empty array, both on first load and on every pull-down before page 0 is
// asked for again.
void GlassTableViewController::emptyLists()
{
    m_ImgNameArr = Json::array();
    m_priceArr = Json::array();
    m_xingHaoArr = Json::array();
    m_goodIdArr = Json::array();
    m_dtailUrlArr = Json::array();
    m_webUrlArr = Json::array();
}

void GlassTableViewController::setupCollectionView()
{
    auto grid = collectionView();
    grid->setBackgroundColor(Color::whiteColor());
    grid->setAlwaysBounceVertical(true);
    grid->registerClass(&GlassListCell::createFromLayout, kCellIdentifier);
}

void GlassTableViewController::addHeader()
{
    // The controls refer to the grid without keeping it alive.
    std::weak_ptr<GlassTableViewController> weakSelf
        = sharedFromThis<GlassTableViewController>();
    m_header = RefreshHeader::attach(collectionView(), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->headerRefresh();
    });
    // The first load resets the page index again in headerRefresh; setting it here keeps
    // pageIndex() at 0 until that runs.
    m_pageIndex = 0;
    m_header->beginRefreshing();
}

void GlassTableViewController::addFooter()
{
    std::weak_ptr<GlassTableViewController> weakSelf
        = sharedFromThis<GlassTableViewController>();
    m_footer = RefreshFooter::attach(collectionView(), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->footerLoadMore();
    });
}

void GlassTableViewController::headerRefresh()
{
    emptyLists();
    m_pageIndex = 0;
    // The old items leave the grid with the lists, so nothing on screen points past them while the
    // first page is on its way (or after it failed).
    if (isViewLoaded())
        collectionView()->reloadData();
    initRequest();
    // The control stops spinning right after the request is issued, not when its reply comes.
    if (m_header)
        m_header->endRefreshing();
}

void GlassTableViewController::footerLoadMore()
{
    // Asks for m_pageIndex as it stands; only a good reply moves it on, so a failed page is asked
    // for again on the next pull-up.
    initRequest();
    if (m_footer)
        m_footer->endRefreshing();
}

void GlassTableViewController::initRequest()
{
    // Without a stars manager nothing is sent and no toast appears.
    auto client = LogicManager::getSingleton()->getStarsManager();
    if (!client)
        return;
    // The request's callbacks keep the grid alive until they have run.
    auto self = sharedFromThis<GlassTableViewController>();
    // The page number and title are read at call time; a failure only shows a toast and leaves the
    // lists and page index untouched.
    client->getGlassListWithPageNum(
        m_pageIndex, m_titStr, [self](const Json& reply) { self->pageArrived(reply); },
        [self] { self->toast("网络异常"); });
}

bool GlassTableViewController::isGoodPage(const Json& reply)
{
    if (!reply.is_object())
        return false;
    const auto success = reply.find("success");
    // The "success" value is compared by its text form through JsonText::describe.
    if (success == reply.end() || JsonText::describe(*success) != "1")
        return false;
    std::size_t length = 0;
    // The first list fixes the length the others must match: for example, a url_list of 12 entries
    // and a price_list of 11 fails at the second key.
    for (std::size_t i = 0; i < kListKeys.size(); ++i) {
        const auto list = reply.find(kListKeys[i]);
        if (list == reply.end() || !list->is_array())
            return false;
        if (i == 0)
            length = list->size();
        else if (list->size() != length)
            return false;
    }
    return true;
}

void GlassTableViewController::pageArrived(const Json& reply)
{
    // A reply whose lists are missing or of unequal lengths would break the parallel lists: it
    // counts as a reply that failed the success test.
    if (!isGoodPage(reply)) {
        toast("webfail");
        return;
    }
    // This order must match kListKeys, since lists[i] receives reply[kListKeys[i]].
    Json* lists[] = {&m_ImgNameArr, &m_priceArr, &m_xingHaoArr, &m_goodIdArr, &m_dtailUrlArr, &m_webUrlArr};
    for (std::size_t i = 0; i < kListKeys.size(); ++i) {
        // The setters accept any Json, so a list replaced by a non-array is made an empty array
        // before appending.
        if (!lists[i]->is_array())
            *lists[i] = Json::array();
        for (const auto& entry : reply[kListKeys[i]])
            lists[i]->push_back(entry);
    }
    // The index moves on only after a whole page was appended, so the next pull-up asks for the
    // following page.
    ++m_pageIndex;
    if (isViewLoaded())
        collectionView()->reloadData();
}

void GlassTableViewController::toast(const std::string& text)
{
    // With no delegate, or a delegate whose view is null, the message is dropped.
    if (!m_delegate)
        return;
    if (auto host = m_delegate->delegateView())
        KQUtil::toast(text, host);
}

void GlassTableViewController::setBorderforView(const std::shared_ptr<View>& view)
{
    if (!view)
        return;
    view->setBorderColor(Color::rgb255(213, 213, 213, 1.0));
    view->setBorderWidth(0.5);
}

std::size_t GlassTableViewController::itemCount() const
{
    // For example, lengths 24, 24, 23, 24, 24, 24 give 23, so every index below the count exists
    // in all six lists.
    std::size_t count = m_ImgNameArr.is_array() ? m_ImgNameArr.size() : 0;
    for (const Json* list : {&m_priceArr, &m_xingHaoArr, &m_goodIdArr, &m_dtailUrlArr, &m_webUrlArr})
        count = std::min(count, list->is_array() ? list->size() : std::size_t {0});
    return count;
}

int GlassTableViewController::numberOfItemsInSection(CollectionView&, int)
{
    return static_cast<int>(itemCount());
}

std::string GlassTableViewController::thumbnailAddress(const Json& picturePath)
{
    // For example, a base URL B and the entry "a/b.png" give "B/a/b.png"; a non-string entry goes
    // in as JsonText::describe prints it.
    return Settings::shared().shopBaseURL() + "/" + JsonText::describe(picturePath);
}

std::shared_ptr<CollectionViewCell> GlassTableViewController::cellForItemAtIndexPath(CollectionView& collectionView,
    IndexPath indexPath)
{
    auto cell = collectionView.dequeueReusableCell(kCellIdentifier, indexPath);
    // A null cell from the grid is passed straight back.
    if (!cell)
        return nullptr;
    setBorderforView(cell);
    // A negative row, or one past ImgNameArr, gets no path and the download below is skipped.
    const Json* path = indexPath.row >= 0 ? entryAt(m_ImgNameArr, static_cast<std::size_t>(indexPath.row)) : nullptr;
    auto picture = std::dynamic_pointer_cast<ImageView>(cell->viewWithTag(GlassListCell::kPictureTag));
    if (picture && path)
        ImageDownloader::shared().setImage(picture, thumbnailAddress(*path), Picture::named("icon"));
    return cell;
}

void GlassTableViewController::didSelectItemAtIndexPath(CollectionView&, IndexPath indexPath)
{
    // Bounded by itemCount(), so the row exists in every list read below.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= itemCount())
        return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The delegate may change the grid's lists; hand over copies, with the delegate kept alive.
    auto delegate = m_delegate;
    if (!delegate)
        return;
    const Json price = m_priceArr[row];
    const Json xing = m_xingHaoArr[row];
    const Json goodId = m_goodIdArr[row];
    // The detail link comes first and the web link second, joined by one comma.
    const std::string links = JsonText::describe(m_dtailUrlArr[row]) + "," + JsonText::describe(m_webUrlArr[row]);
    const Json picturePath = m_ImgNameArr[row];
    // The banner is shown before the fitting starts.
    delegate->showDetail(price, xing, goodId, links);
    delegate->startPeiDai(picturePath);
}
