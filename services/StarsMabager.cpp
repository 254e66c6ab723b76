/*
 * Builds each shop endpoint's URL and sends it through the request layer inherited from
 * ManagerBase. Every public method joins a path to the base address, escapes any caller-given
 * query value and passes the result to send. send narrows the layer's callbacks to the caller's
 * simpler Success and Failure shapes.
 */
#include "services/StarsMabager.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URL.h"

namespace {

std::string base()
{
    // Read on every request, so a changed base address applies to the next call.
    return Settings::shared().shopBaseURL();
}

// Query values go in escaped as components, so that '&', '=', '+', '#' or '%' inside a title or a
// name stay part of that one value.
std::string value(const std::string& text)
{
    return URLEscaping::escapeQueryValue(text);
}

} // namespace

std::shared_ptr<StarsMabager> StarsMabager::shareInstance()
{
    // A function-local static, created once even if first reached from several threads at the same
    // time.
    static const std::shared_ptr<StarsMabager> instance(new StarsMabager());
    return instance;
}

std::shared_ptr<HttpRequestOperation> StarsMabager::send(const std::string& url, Success success, Failure failure)
{
    // The status code and the failure detail are dropped. An empty Success or Failure is skipped,
    // so callers may pass either as empty.
    return httpRequest()->postWithURLString(url, std::nullopt,
        [success = std::move(success)](int, const Json& result) {
            if (success)
                success(result);
        },
        [failure = std::move(failure)](int, const HttpFailureDetail&) {
            if (failure)
                failure();
        });
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getStarsFirstNamesuccess(Success success, Failure failure)
{
    return send(base() + "/get_star_image_android.php?fetch=name_list", std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getStarsNameWithFName(const std::string& letter, Success success, Failure failure)
{
    return send(base() + "/get_star_images.php?fetch=name_list&letter=" + value(letter), std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getGlassListWithPageNum(int page, const std::string& titStr, Success success, Failure failure)
{
    // With page 2 and titStr "a&b", the query reads start=2&count=12, then a category of "a&b"
    // escaped so the server sees it as one value.
    return send(base() + "/download_glass.php?start=" + std::to_string(page) + "&count=12&category=" + value(titStr),
        std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getCategorySuccess(Success success, Failure failure)
{
    return send(base() + "/return_cat.php?category=I_want_to_get_categories", std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getPhotolistWithKName(const std::string& name, Success success, Failure failure)
{
    return send(base() + "/get_star_images.php?fetch=images&name=" + value(name), std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getFaceAPIKEYsuccess(Success success, Failure failure)
{
    return send(base() + "/action_face_id_key.php?facekey=tingxi", std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequestOperation> StarsMabager::getShareContent(Success success, Failure failure)
{
    // Unlike the others, this URL uses the shop's bare domain over http rather than the base
    // address.
    return send("http://" + Settings::shared().shopDomain() + "/share_content.php", std::move(success), std::move(failure));
}
