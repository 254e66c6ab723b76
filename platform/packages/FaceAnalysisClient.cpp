/*
 * Provides the process-wide client that sends face pictures and landmark queries to the
 * face-analysis service as multipart POST requests. The uploadDetection and landmark calls each
 * build a Call holding a path, the form fields and a pointer to the time-out member to use. send
 * then copies the endpoint, debug flag, time-out and credentials under m_mutex, puts the
 * credentials ahead of the call's fields and sends the request synchronously with redirects off.
 * replyFrom turns the transfer result into a FaceAnalysisReply. Every setter and getter takes the
 * same mutex, so configuration and calls may come from any thread.
 */
#include "platform/packages/FaceAnalysisClient.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/foundation/URLSession.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceDetector.h"
#include "platform/packages/MultipartFormBody.h"

namespace {

constexpr int kJpegQuality = 90;

// A number that fits the JSON reply's error code, or nothing.
std::optional<int> errorCodeOf(const Json& object)
{
    const auto found = object.find("error_code");
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    // A missing key, a non-integer value such as 12.5 or "12", or a value outside int such as
    // 3000000000 all give nothing, and the caller then falls back to the HTTP status.
    const auto value = found->get<long long>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The other fields keep their defaults: success false and content an empty JSON object.
FaceAnalysisReply failure(int code, std::string message)
{
    FaceAnalysisReply reply;
    reply.errorCode = code;
    reply.errorMessage = std::move(message);
    return reply;
}

// Reads one answer: only an HTTP 200 with a JSON object succeeds; a service error gives the
// service's own message.
FaceAnalysisReply replyFrom(const URLResult& result)
{
    // Transfer errors are checked first, so their URLError code and description pass through
    // unchanged even when a response is also present.
    if (result.error)
        return failure(result.error->code, result.error->description);
    if (!result.response)
        return failure(URLError::kBadServerResponse, "the face-analysis service gave no answer");
    const int status = result.response->statusCode;
    // send turns redirects off, so a 3xx such as 302 arrives here as the final answer and becomes
    // a failure coded with that status.
    if (status >= 300 && status <= 399) {
        return failure(status, "the face-analysis service answered HTTP " + std::to_string(status)
                + ", a redirect; the client follows none, as the credentials go to the configured address only");
    }
    std::optional<Json> parsed = JsonText::parse(result.body);
    const bool isObject = parsed && parsed->is_object();
    // Any status other than 200 fails, 201 included. The service's text is used only when the body
    // is an object with a string "error". For example, 403 with {"error":"denied"} and no
    // error_code gives errorCode 403 and the message "denied".
    if (status != 200) {
        if (isObject) {
            const auto message = parsed->find("error");
            if (message != parsed->end() && message->is_string())
                return failure(errorCodeOf(*parsed).value_or(status), message->get<std::string>());
        }
        return failure(status, "the face-analysis service answered HTTP " + std::to_string(status));
    }
    // A 200 whose body is an array, a bare value or unparsable text fails with
    // kCannotDecodeContent.
    if (!isObject)
        return failure(URLError::kCannotDecodeContent, "the face-analysis service's answer is not a JSON object");
    FaceAnalysisReply reply;
    reply.success = true;
    reply.content = std::move(*parsed);
    return reply;
}

// For example, 120.0 gives "120" and 12.5 goes through Json to "12.5". The 1e15 bound keeps the
// cast to long long exact.
std::string numberText(double value)
{
    // Rectangles are whole pixels in practice; the shortest form keeps the field readable.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return Json(value).dump();
}

// The rectangles as the stand-in and the service read them: a JSON list of objects with x, y,
// width and height in pixels of the uploaded picture.
std::string rectanglesField(const std::vector<Rect>& faces, double scale)
{
    std::string text = "[";
    for (const Rect& face : faces) {
        const Rect pixels = face.standardized();
        // A comma is added only once something follows the opening bracket, so there is never a
        // leading comma; no faces gives "[]".
        if (text.size() > 1)
            text += ',';
        // For example, a face at (10,20) of 50×60 points on a picture of scale 2 gives
        // {"x":20,"y":40,"width":100,"height":120}.
        text += "{\"x\":" + numberText(pixels.minX() * scale) + ",\"y\":" + numberText(pixels.minY() * scale)
            + ",\"width\":" + numberText(pixels.width() * scale) + ",\"height\":" + numberText(pixels.height() * scale) + "}";
    }
    return text + "]";
}

}

// One request as the client prepares it before the credentials and the endpoint are added.
struct FaceAnalysisClient::Call {
    std::string path; // below the endpoint, e.g. "/detection/detect"
    MultipartFormBody form;
    // A pointer to a member rather than a value, so that send reads the current time-out under the
    // lock and a later setTimeoutsForTesting applies to calls made after it.
    double FaceAnalysisClient::*timeout;
};

FaceAnalysisClient& FaceAnalysisClient::shared()
{
    // A function-local static is built once, on first use, and its initialisation is thread-safe
    // in C++11 and later.
    static FaceAnalysisClient client;
    return client;
}

// Can be called again; each call replaces all three values. The endpoint is set apart and is left
// untouched here.
void FaceAnalysisClient::initialize(std::string apiKey, std::string apiSecret, Region region)
{
    std::lock_guard lock(m_mutex);
    m_apiKey = std::move(apiKey);
    m_apiSecret = std::move(apiSecret);
    m_region = region;
    m_initialized = true;
}

void FaceAnalysisClient::setEndpoint(std::string endpoint)
{
    while (!endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    std::lock_guard lock(m_mutex);
    m_endpoint = std::move(endpoint);
}

bool FaceAnalysisClient::isInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

std::string FaceAnalysisClient::apiKey() const
{
    std::lock_guard lock(m_mutex);
    return m_apiKey;
}

std::string FaceAnalysisClient::apiSecret() const
{
    std::lock_guard lock(m_mutex);
    return m_apiSecret;
}

FaceAnalysisClient::Region FaceAnalysisClient::region() const
{
    std::lock_guard lock(m_mutex);
    return m_region;
}

std::string FaceAnalysisClient::endpoint() const
{
    std::lock_guard lock(m_mutex);
    return m_endpoint;
}

void FaceAnalysisClient::setDebugMode(bool on)
{
    std::lock_guard lock(m_mutex);
    m_debugMode = on;
}

bool FaceAnalysisClient::debugMode() const
{
    std::lock_guard lock(m_mutex);
    return m_debugMode;
}

std::string FaceAnalysisClient::attributeList(int attributeMask)
{
    std::string list;
    // Bits are tested in this fixed order and any other bits are ignored. Mask 5 gives
    // "age,gender", 37 gives all three and 0 gives an empty list.
    for (const auto& [bit, name] : { std::pair { kAttributeAge, "age" }, std::pair { kAttributeGender, "gender" }, std::pair { kAttributeGlass, "glass" } }) {
        if (attributeMask & bit)
            list += (list.empty() ? "" : ",") + std::string(name);
    }
    return list;
}

std::string FaceAnalysisClient::landmarkTypeName(int type)
{
    // Any other type goes as its decimal number, so 2 is sent as "2".
    return type == kLandmarkDefault ? "83p" : std::to_string(type);
}

FaceAnalysisReply FaceAnalysisClient::uploadDetection(const FaceDetectionResult& result, int attributeMask, const std::string& tag)
{
    // Only the bounds are sent; tracking identifiers stay local.
    std::vector<Rect> faces;
    faces.reserve(result.faces.size());
    for (const DetectedFace& face : result.faces)
        faces.push_back(face.bounds);
    return uploadDetection(result.picture, faces, attributeMask, tag);
}

FaceAnalysisReply FaceAnalysisClient::uploadDetection(const Picture& picture, const std::vector<Rect>& faces, int attributeMask, const std::string& tag)
{
    Call call { "/detection/detect", {}, &FaceAnalysisClient::m_uploadTimeout };
    call.form.addFile("img", "detection.jpg", "image/jpeg", picture.encodeJPEG(kJpegQuality));
    // The picture is sent as displayed, at its pixel size: rectangles in points are scaled alike.
    call.form.addField("face_rect", rectanglesField(faces, picture.scale()));
    call.form.addField("attribute", attributeList(attributeMask));
    call.form.addField("tag", tag);
    return send(call);
}

FaceAnalysisReply FaceAnalysisClient::landmark(const std::string& faceId, int type)
{
    Call call { "/detection/landmark", {}, &FaceAnalysisClient::m_landmarkTimeout };
    call.form.addField("face_id", faceId);
    call.form.addField("type", landmarkTypeName(type));
    return send(call);
}

FaceAnalysisReply FaceAnalysisClient::send(const Call& call)
{
    // Copies are taken under the lock so that the network wait below runs without holding it. An
    // endpoint or time-out changed during a call affects only later calls.
    std::string endpoint;
    bool debug = false;
    double timeout = 0;
    MultipartFormBody form;
    {
        std::lock_guard lock(m_mutex);
        endpoint = m_endpoint;
        debug = m_debugMode;
        timeout = this->*call.timeout;
        form.addField("api_key", m_apiKey);
        form.addField("api_secret", m_apiSecret);
    }
    // The credentials lead the form, as the service documents its fields.
    form.append(call.form);
    MultipartFormBody::Built built = form.build();

    // The address is plain concatenation. If it does not parse, nothing is sent and the reply
    // fails with kBadURL.
    const std::optional<URL> url = URL::fromString(endpoint + call.path);
    // Only the path is logged, never the host, the body or the credentials.
    const std::string path = url ? url->path() : call.path;
    if (debug)
        Log::write("FaceAnalysisClient: POST " + path + ", " + std::to_string(built.body.size()) + " bytes");
    if (!url) {
        if (debug)
            Log::write("FaceAnalysisClient: " + path + " not sent: no valid endpoint");
        return failure(URLError::kBadURL, "the face-analysis service's address is not a valid URL");
    }

    URLRequest request(url, timeout);
    request.setMethod("POST");
    request.setValue(built.contentType, "Content-Type");
    request.setValue("application/json", "Accept");
    request.setBody(std::move(built.body));
    // The form carries the key and the secret: it goes to the configured address or nowhere.
    request.setRedirects(URLRequest::Redirects::NotFollowed);
    // Blocks the calling thread until the service answers, the transfer fails or the time-out
    // passes.
    const URLResult result = URLSession::shared().sendSynchronous(request);

    if (debug) {
        if (result.response)
            Log::write("FaceAnalysisClient: " + path + " answered HTTP " + std::to_string(result.response->statusCode));
        else
            Log::write("FaceAnalysisClient: " + path + " failed: " + (result.error ? result.error->description : "no answer"));
    }
    return replyFrom(result);
}

// Taken under the lock, so the new values apply to any send that starts afterwards.
void FaceAnalysisClient::setTimeoutsForTesting(double uploadSeconds, double landmarkSeconds)
{
    std::lock_guard lock(m_mutex);
    m_uploadTimeout = uploadSeconds;
    m_landmarkTimeout = landmarkSeconds;
}

// Every field returns to its member default, so the next use needs initialize and setEndpoint
// again.
void FaceAnalysisClient::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_initialized = false;
    m_debugMode = false;
    m_apiKey.clear();
    m_apiSecret.clear();
    m_region = Region::China;
    m_endpoint.clear();
    m_uploadTimeout = kUploadTimeoutSeconds;
    m_landmarkTimeout = kLandmarkTimeoutSeconds;
}
