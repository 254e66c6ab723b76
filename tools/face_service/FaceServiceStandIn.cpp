#include "tools/face_service/FaceServiceStandIn.h"

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <variant>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "platform/graphics/Picture.h"
#include "tools/face_service/FaceAnalyser.h"
#include "tools/stand_in/StandInHttpServer.h"

using nlohmann::json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
// Form fields that are never kept in the request log.
constexpr const char* kApiKeyField = "api_key";
constexpr const char* kApiSecretField = "api_secret";
// The largest face rectangle coordinate accepted, in pixels: far beyond any picture analysed.
constexpr double kMaxCoordinate = 1e6;

// The service's errors: an HTTP status, its error text and its error code.
struct ServiceError {
    int status;
    std::string error;
    int code;
};

const ServiceError kInternalError { 500, "INTERNAL_ERROR", 1001 };
const ServiceError kAuthorizationError { 401, "AUTHORIZATION_ERROR", 1002 };
const ServiceError kApiNotFound { 404, "API_NOT_FOUND", 1005 };
const ServiceError kImageTooLarge { 413, "IMAGE_FILE_TOO_LARGE", 1303 };
const ServiceError kBadRequest { 400, "BAD_REQUEST", 1004 };

// The field's name is appended to the error text, as in "MISSING_ARGUMENTS: img", and the code
// stays fixed.
ServiceError missingArgument(const std::string& name) { return { 400, "MISSING_ARGUMENTS: " + name, 1004 }; }
ServiceError badArgument(const std::string& name) { return { 400, "BAD_ARGUMENTS: " + name, 1005 }; }

std::string errorBody(const ServiceError& error)
{
    // Compact output; the replace handler writes U+FFFD for invalid UTF-8 instead of throwing, so
    // an error text built from a field name with stray bytes still yields a body.
    return json { { "error", error.error }, { "error_code", error.code } }.dump(-1, ' ', false, json::error_handler_t::replace);
}

void answer(httplib::Response& response, const ServiceError& error)
{
    response.status = error.status;
    response.set_content(errorBody(error), kJsonType);
}

// Percentages to a thousandth, as the service writes them.
double rounded(double value) { return std::round(value * 1000) / 1000; }
// Each coordinate is rounded to a thousandth: {12.34567, 50} is written as {"x": 12.346, "y": 50}.
json point(const Point& p) { return json { { "x", rounded(p.x) }, { "y", rounded(p.y) } }; }

// One request's form: its multipart fields in the order sent.
struct Form {
    // Kept in arrival order; a name may appear more than once.
    std::vector<httplib::MultipartFormData> fields;

    // The first field with that name wins when a form repeats it; the pointer is valid only as
    // long as the Form.
    [[nodiscard]] const httplib::MultipartFormData* field(const std::string& name) const
    {
        for (const auto& field : fields) {
            if (field.name == name)
                return &field;
        }
        return nullptr;
    }
    // An empty field gives an empty string, not none; none means the field is absent.
    [[nodiscard]] std::optional<std::string> text(const std::string& name) const
    {
        const auto* found = field(name);
        return found ? std::optional(found->content) : std::nullopt;
    }
};

// Why a request's form could not be read.
enum class FormFailure { TooLarge, Malformed };

// Reads the body through the content reader so that the fields keep the order they were sent in.
// The library refuses a declared length over the limit before reading; the running count also stops
// a chunked body.
std::variant<Form, FormFailure> readForm(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t limit)
{
    // The service takes its arguments as a multipart form only.
    if (!request.is_multipart_form_data())
        return FormFailure::Malformed;
    Form form;
    std::size_t total = 0;
    // The header callback opens a new field, and the content callback appends to the latest one;
    // either callback returning false aborts the read, and reader then returns false.
    const bool read = reader(
        [&](const httplib::MultipartFormData& header) {
            form.fields.push_back(header);
            return true;
        },
        [&](const char* data, std::size_t length) {
            total += length;
            // Only content bytes are counted: with a limit of 100, chunks of 60 and 50 bring the
            // total to 110 and stop the read as too large. Content arriving before any field
            // header is refused as malformed.
            if (total > limit || form.fields.empty())
                return false;
            form.fields.back().content.append(data, length);
            return true;
        });
    if (read)
        return form;
    // After a failed read, a declared Content-Length above the limit also counts as too large; a
    // missing or unparsable header gives 0 from strtoull and never does.
    const bool declaredTooLarge = std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10) > limit;
    return total > limit || declaredTooLarge ? FormFailure::TooLarge : FormFailure::Malformed;
}

// The upload's "face_rect" field: a JSON list of {x, y, width, height} in pixels.
std::optional<std::vector<Rect>> faceRectangles(const std::string& text)
{
    // The whole list is refused on any fault, and an empty array passes with no faces.
    const std::optional<Json> parsed = JsonText::parse(text);
    if (!parsed || !parsed->is_array() || parsed->size() > FaceServiceStandIn::kMaxFacesPerUpload)
        return std::nullopt;
    std::vector<Rect> faces;
    for (const Json& item : *parsed) {
        if (!item.is_object())
            return std::nullopt;
        double values[4] = {};
        const char* names[4] = { "x", "y", "width", "height" };
        for (int i = 0; i < 4; ++i) {
            const auto found = item.find(names[i]);
            if (found == item.end() || !found->is_number())
                return std::nullopt;
            values[i] = found->get<double>();
            if (!std::isfinite(values[i]) || std::fabs(values[i]) > kMaxCoordinate)
                return std::nullopt;
        }
        // x and y may be negative; only the size must be above zero.
        if (values[2] <= 0 || values[3] <= 0)
            return std::nullopt;
        faces.push_back(Rect::make(values[0], values[1], values[2], values[3]));
    }
    return faces;
}

}

class FaceServiceStandIn::Impl {
public:
    explicit Impl(Configuration configuration)
        : m_configuration(std::move(configuration))
        , m_random(std::random_device {}())
    {
    }

    // Stops the listener before the members are destroyed.
    ~Impl() { stop(); }

    // A running listener's port is returned as is. The analyser is built only once, and only in
    // analysing mode, then kept across restarts; a failure to build it is recorded for error() and
    // gives -1.
    int start(int port)
    {
        std::lock_guard lock(m_lifecycle);
        if (m_listener.isRunning())
            return m_listener.port();
        if (m_configuration.mode == Mode::Analysing && !m_analyser) {
            FaceAnalyserOptions options;
            options.age = m_configuration.age;
            options.gender = m_configuration.gender;
            options.cascadeFolder = m_configuration.cascadeFolder;
            try {
                m_analyser = std::make_unique<FaceAnalyser>(std::move(options));
            } catch (const std::exception& failure) {
                setError(std::string("cannot load the face analyser: ") + failure.what());
                return -1;
            }
        }

        {
            std::lock_guard state(m_mutex);
            // Reset so that, after a stop, a restart lets delayed replies wait again.
            m_stopping = false;
        }
        std::string error;
        // Routes are set with the upload limit: every POST path goes to handle, and every GET is
        // answered API_NOT_FOUND.
        const int bound = m_listener.start(port, m_configuration.maxUploadBytes, [this](httplib::Server& server) {
            server.Post(".*", [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
                handle(request, response, reader);
            });
            server.Get(".*", [](const httplib::Request&, httplib::Response& response) { answer(response, kApiNotFound); });
            // An exception escaping a handler becomes the service's 500 INTERNAL_ERROR JSON.
            server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
                answer(response, kInternalError);
            });
            // Requests that reach no handler, or that the library refuses itself, still get the
            // service's error JSON.
            server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
                // A response that already has a body, such as one a handler filled in, is left as
                // it is.
                if (!response.body.empty())
                    return;
                if (response.status == 413)
                    answer(response, kImageTooLarge);
                else if (response.status == 404)
                    answer(response, kApiNotFound);
                else
                    answer(response, { response.status, kBadRequest.error, kBadRequest.code });
            });
        }, error);
        // The listener's failure text is kept for error(), and the negative result is passed on.
        if (bound < 0)
            setError(error);
        return bound;
    }

    // m_stopping is set under m_mutex before the notify, so a waiting scripted reply sees the flag
    // when it wakes; only then is the listener stopped.
    void stop()
    {
        std::lock_guard lock(m_lifecycle);
        if (!m_listener.isRunning())
            return;
        {
            std::lock_guard state(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_listener.stop();
    }

    int port() const { return m_listener.port(); }
    std::string baseURL() const { return m_listener.baseURL(); }

    // The last failure recorded by start or setError; empty until one is recorded.
    std::string error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    // Used once an endpoint's queue is empty, for every later request; a second call for the same
    // path replaces the first. answerScripted looks up only kDetectPath or kLandmarkPath.
    void setReply(const std::string& path, Reply reply)
    {
        std::lock_guard lock(m_mutex);
        m_fixedReplies[path] = std::move(reply);
    }

    // Each queued reply is used once, oldest first, before any fixed reply.
    void queueReply(const std::string& path, Reply reply)
    {
        std::lock_guard lock(m_mutex);
        m_queuedReplies[path].push_back(std::move(reply));
    }

    void clearReplies()
    {
        std::lock_guard lock(m_mutex);
        m_fixedReplies.clear();
        m_queuedReplies.clear();
    }

    // Copies without the byte counts, oldest first.
    std::vector<ReceivedRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<ReceivedRequest> copies;
        copies.reserve(m_requests.size());
        for (const auto& entry : m_requests)
            copies.push_back(entry.first);
        return copies;
    }

    // The byte sum is zeroed along with the log so that the trim in remember starts afresh.
    void clearRequests()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
        m_requestBytes = 0;
    }

private:
    void setError(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(text);
    }

    // Order matters: the form is read first, then the key is checked, and only then is the request
    // remembered. The endpoint is chosen by the path's ending, so any prefix before it is
    // accepted, and a request to an unknown endpoint is still recorded.
    void handle(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader)
    {
        const auto read = readForm(request, reader, m_configuration.maxUploadBytes);
        if (const auto* failure = std::get_if<FormFailure>(&read)) {
            // A form failure is answered 413 IMAGE_FILE_TOO_LARGE or 400 BAD_REQUEST.
            answer(response, *failure == FormFailure::TooLarge ? kImageTooLarge : kBadRequest);
            return;
        }
        const Form* form = &std::get<Form>(read);
        const auto key = form->text(kApiKeyField);
        const auto secret = form->text(kApiSecretField);
        // A refused request leaves nothing behind: callers without the key cannot make it grow.
        if (!key || !secret || *key != m_configuration.apiKey || *secret != m_configuration.apiSecret) {
            answer(response, kAuthorizationError);
            return;
        }
        remember(request.path, *form);
        const std::string endpoint = request.path.ends_with(kDetectPath) ? kDetectPath
            : request.path.ends_with(kLandmarkPath)                      ? kLandmarkPath
                                                                          : "";
        if (endpoint.empty()) {
            answer(response, kApiNotFound);
            return;
        }
        // In scripted mode both endpoints take their reply from the script; otherwise detect or
        // landmark answers.
        if (m_configuration.mode == Mode::Scripted)
            answerScripted(endpoint, response);
        else if (endpoint == kDetectPath)
            detect(*form, response);
        else
            landmark(*form, response);
    }

    // Every field's name and size are kept, and the text of plain fields other than the key and
    // secret; file fields keep only their size.
    void remember(const std::string& path, const Form& form)
    {
        ReceivedRequest received;
        received.path = path;
        for (const auto& field : form.fields) {
            received.fieldNames.push_back(field.name);
            received.fieldSizes[field.name] = field.content.size();
            if (field.filename.empty() && field.name != kApiKeyField && field.name != kApiSecretField)
                received.textFields[field.name] = field.content;
        }
        // Computed before the lock, since it reads only the local copy.
        const std::size_t bytes = bytesHeld(received);
        std::lock_guard lock(m_mutex);
        m_requests.emplace_back(std::move(received), bytes);
        m_requestBytes += bytes;
        // The newest is always kept: one request is already bounded by the upload limit.
        while (m_requests.size() > 1 && (m_requests.size() > kMemoryLimit || m_requestBytes > m_configuration.requestMemoryBytes)) {
            // Oldest first, each entry taking its own counted bytes off the sum: with a limit of
            // 1000 and entries of 600, 300 and 400, the 600 entry goes and the sum becomes 700.
            m_requestBytes -= m_requests.front().second;
            m_requests.pop_front();
        }
    }

    // About what a remembered request holds in memory: its texts and a node's bookkeeping per field.
    static std::size_t bytesHeld(const ReceivedRequest& request)
    {
        // An estimate in which each field name counts twice, once in fieldNames and once as a
        // fieldSizes key, plus kPerField per node. Path "/detect" with one file field "img" gives
        // sizeof + 7 + 6 + 96.
        constexpr std::size_t kPerField = 96;
        std::size_t bytes = sizeof(ReceivedRequest) + request.path.size();
        for (const auto& name : request.fieldNames)
            bytes += 2 * name.size() + kPerField;
        for (const auto& [name, value] : request.textFields)
            bytes += name.size() + value.size() + kPerField;
        return bytes;
    }

    // The endpoint's queue is tried first, then its fixed reply; with neither, the answer is 500
    // NO_SCRIPTED_REPLY. operator[] leaves an empty queue in the map for an endpoint not seen
    // before.
    void answerScripted(const std::string& endpoint, httplib::Response& response)
    {
        std::optional<Reply> reply;
        {
            std::lock_guard lock(m_mutex);
            auto& queue = m_queuedReplies[endpoint];
            if (!queue.empty()) {
                reply = std::move(queue.front());
                queue.pop_front();
            } else if (const auto fixed = m_fixedReplies.find(endpoint); fixed != m_fixedReplies.end()) {
                reply = fixed->second;
            }
        }
        if (!reply) {
            answer(response, { 500, "NO_SCRIPTED_REPLY", 1001 });
            return;
        }
        if (reply->delay.count() > 0) {
            // A stop ends the wait, so that tearing down never waits out a slow reply.
            std::unique_lock lock(m_mutex);
            // wait_for releases m_mutex while it waits, so other requests and calls go on;
            // afterwards the reply is sent whether the wait timed out or was ended by a stop.
            m_wake.wait_for(lock, reply->delay, [this] { return m_stopping; });
        }
        response.status = reply->status;
        response.set_content(reply->body, kJsonType);
    }

    // 32 lowercase hex digits drawn from the shared generator, which is used under m_mutex because
    // request threads call this at once.
    std::string randomHex()
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::lock_guard lock(m_mutex);
        std::string text;
        for (int i = 0; i < 32; ++i)
            text += kDigits[m_random() % 16];
        return text;
    }

    // Checks run in order: img present, decodable and within kMaxPictureSide on each side;
    // face_rect present; then face_rect parsed. The first failure is the answer.
    void detect(const Form& form, httplib::Response& response)
    {
        const auto* image = form.field("img");
        if (!image) {
            answer(response, missingArgument("img"));
            return;
        }
        const std::optional<Picture> picture = Picture::decode(image->content);
        // A picture that cannot be decoded, or whose width or height in pixels exceeds
        // kMaxPictureSide, is refused as an unsupported format.
        if (!picture || picture->pixelWidth() > kMaxPictureSide || picture->pixelHeight() > kMaxPictureSide) {
            answer(response, { 400, "IMAGE_ERROR_UNSUPPORTED_FORMAT: img", 1301 });
            return;
        }
        const auto rectanglesText = form.text("face_rect");
        if (!rectanglesText) {
            answer(response, missingArgument("face_rect"));
            return;
        }
        const auto rectangles = faceRectangles(*rectanglesText);
        if (!rectangles) {
            answer(response, badArgument("face_rect"));
            return;
        }
        // Without an attribute field, age and gender are answered. The list is split on commas
        // with no trimming, so "age, gender" asks for age and " gender", which matches nothing.
        const std::string attributes = form.text("attribute").value_or("age,gender");
        const auto asked = [&](std::string_view name) {
            std::stringstream list(attributes);
            for (std::string item; std::getline(list, item, ',');) {
                if (item == name)
                    return true;
            }
            return false;
        };
        const std::string tag = form.text("tag").value_or("");

        // One analysis per rectangle, in the order sent; the rectangles are passed in pixels as
        // parsed.
        const std::vector<FaceAnalysis> analyses = m_analyser->analyse(*picture, *rectangles);
        json faces = json::array();
        for (const FaceAnalysis& analysis : analyses) {
            json attribute = json::object();
            if (asked("age"))
                attribute["age"] = { { "value", analysis.age }, { "range", 5 } };
            if (asked("gender"))
                attribute["gender"] = { { "value", analysis.gender }, { "confidence", 99.9 } };
            if (asked("glass"))
                attribute["glass"] = { { "value", std::string(FaceAnalysis::glassText(analysis.glass)) }, { "confidence", rounded(analysis.glassConfidence) } };
            const std::string faceId = randomHex();
            faces.push_back({
                { "face_id", faceId },
                { "attribute", std::move(attribute) },
                { "position",
                    {
                        { "center", point(analysis.centre) },
                        { "width", rounded(analysis.width) },
                        { "height", rounded(analysis.height) },
                        { "eye_left", point(analysis.eyeLeft) },
                        { "eye_right", point(analysis.eyeRight) },
                        { "nose", point(analysis.nose) },
                        { "mouth_left", point(analysis.mouthLeft) },
                        { "mouth_right", point(analysis.mouthRight) },
                    } },
                { "tag", tag },
            });
            // Each face is stored under its id for landmark; beyond kMemoryLimit faces the oldest
            // go, and landmark for such an id answers BAD_ARGUMENTS.
            std::lock_guard lock(m_mutex);
            m_faces.emplace_back(faceId, analysis);
            while (m_faces.size() > kMemoryLimit)
                m_faces.pop_front();
        }
        const json reply {
            { "face", std::move(faces) },
            { "img_id", randomHex() },
            { "img_width", picture->pixelWidth() },
            { "img_height", picture->pixelHeight() },
            { "session_id", randomHex() },
        };
        response.set_content(reply.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
    }

    // type defaults to 83p, and only 83p or 25p pass; both give the same seven points.
    void landmark(const Form& form, httplib::Response& response)
    {
        const auto faceId = form.text("face_id");
        if (!faceId) {
            answer(response, missingArgument("face_id"));
            return;
        }
        const std::string type = form.text("type").value_or("83p");
        if (type != "83p" && type != "25p") {
            answer(response, badArgument("type"));
            return;
        }
        std::optional<FaceAnalysis> analysis;
        {
            std::lock_guard lock(m_mutex);
            // Every entry is scanned, so if two faces share an id the newest wins.
            for (const auto& [id, face] : m_faces) {
                if (id == *faceId)
                    analysis = face;
            }
        }
        if (!analysis) {
            answer(response, badArgument("face_id"));
            return;
        }
        const json reply {
            { "result",
                json::array({ {
                    { "face_id", *faceId },
                    { "landmark",
                        {
                            { "contour_left1", point(analysis->contourLeft1) },
                            { "contour_right1", point(analysis->contourRight1) },
                            { "left_eye_center", point(analysis->eyeLeft) },
                            { "right_eye_center", point(analysis->eyeRight) },
                            { "nose_tip", point(analysis->nose) },
                            { "mouth_left_corner", point(analysis->mouthLeft) },
                            { "mouth_right_corner", point(analysis->mouthRight) },
                        } },
                } }) },
            { "session_id", randomHex() },
        };
        response.set_content(reply.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
    }

    const Configuration m_configuration;
    std::unique_ptr<FaceAnalyser> m_analyser;

    // Held by start and stop only; request handlers never take it.
    std::mutex m_lifecycle;
    StandInHttpServer m_listener;

    // Guards every member below it; mutable so that const readers can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // The condition that delayed scripted replies wait on.
    bool m_stopping = false;
    std::string m_error;
    std::mt19937_64 m_random;
    std::map<std::string, Reply> m_fixedReplies;
    std::map<std::string, std::deque<Reply>> m_queuedReplies;
    // Each request with the bytes it holds, and their sum.
    std::deque<std::pair<ReceivedRequest, std::size_t>> m_requests;
    std::size_t m_requestBytes = 0;
    // Face ids with their analyses, oldest first, read by landmark.
    std::deque<std::pair<std::string, FaceAnalysis>> m_faces;
};

// Only the Impl is built here; nothing listens until start.
FaceServiceStandIn::FaceServiceStandIn(Configuration configuration)
    : m_impl(std::make_unique<Impl>(std::move(configuration)))
{
}

// Destroying the Impl stops the listener.
FaceServiceStandIn::~FaceServiceStandIn() = default;

int FaceServiceStandIn::start(int port) { return m_impl->start(port); }
void FaceServiceStandIn::stop() { m_impl->stop(); }
int FaceServiceStandIn::port() const { return m_impl->port(); }
std::string FaceServiceStandIn::baseURL() const { return m_impl->baseURL(); }
std::string FaceServiceStandIn::error() const { return m_impl->error(); }
void FaceServiceStandIn::setReply(const std::string& path, Reply reply) { m_impl->setReply(path, std::move(reply)); }
void FaceServiceStandIn::queueReply(const std::string& path, Reply reply) { m_impl->queueReply(path, std::move(reply)); }
void FaceServiceStandIn::clearReplies() { m_impl->clearReplies(); }
std::vector<FaceServiceStandIn::ReceivedRequest> FaceServiceStandIn::requests() const { return m_impl->requests(); }
void FaceServiceStandIn::clearRequests() { m_impl->clearRequests(); }
