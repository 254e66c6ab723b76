/*
 * Drives an in-process FaceServiceStandIn both through the shared FaceAnalysisClient and through
 * raw multipart posts. The fixture's start configures the service with a fixed key, secret, age 31
 * and gender Female, starts it, and points the client at its baseURL; TearDown stops the service
 * and resets the shared client. The tests cover the Analysing mode's reply shape for a real
 * photograph and for chosen attributes, the status and error body for malformed requests, the
 * Scripted mode's queued and fixed replies with its record of requests, and the byte bound on that
 * record.
 */
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/URLSession.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/FaceDetector.h"
#include "platform/packages/MultipartFormBody.h"
#include "tools/face_service/FaceServiceStandIn.h"

namespace {

namespace fs = std::filesystem;

// Example photographs from the Debian dlib package; the photograph test skips when they are
// absent.
const fs::path kFaces = "/usr/share/doc/libdlib19.1/examples/faces";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecret = "secret_value-0123456789abcdefABCD";

// Ids are accepted only as exactly 32 lowercase hex characters; a non-string value is false before
// any regex runs.
bool isHexId(const Json& value)
{
    return value.is_string() && std::regex_match(value.get<std::string>(), std::regex("[0-9a-f]{32}"));
}

struct Answer {
    int status = 0;
    Json body;
};

// One form posted straight to the service, for what the client never sends.
Answer post(const std::string& url, const MultipartFormBody& form, const std::string& method = "POST")
{
    // The body is built once, but only a POST attaches it with its content type, so the GET case
    // below reaches the service with no form at all.
    const auto built = form.build();
    URLRequest request(URL::fromString(url), 10);
    request.setMethod(method);
    if (method == "POST") {
        request.setValue(built.contentType, "Content-Type");
        request.setBody(built.body);
    }
    // The send blocks until a reply or a failure; with no response, the status stays 0.
    const URLResult result = URLSession::shared().sendSynchronous(request);
    Answer answer;
    if (result.response)
        answer.status = result.response->statusCode;
    // A body that is not JSON becomes a default Json instead of failing, so the field checks then
    // simply find nothing.
    answer.body = JsonText::parse(result.body).value_or(Json());
    return answer;
}

// Starts a form holding the matching key and secret; callers add their own fields after it.
MultipartFormBody credentials()
{
    MultipartFormBody form;
    form.addField("api_key", kKey);
    form.addField("api_secret", kSecret);
    return form;
}

// Encodes a flat-coloured picture of the given size as JPEG, so a test controls the dimensions
// that the service's percentages are taken against.
std::string jpegOfSize(int width, int height)
{
    PixelBuffer pixels(width, height);
    pixels.fill(Rect::make(0, 0, width, height), { 120, 110, 100, 255 });
    return Picture::fromPixels(pixels).encodeJPEG();
}

class FaceServiceTest : public testing::Test {
protected:
    // maxUploadBytes defaults to 4 << 20, that is 4 MiB; the error test lowers it to 64 KiB so
    // that a 100 KiB upload is refused.
    void start(FaceServiceStandIn::Mode mode, std::size_t maxUploadBytes = std::size_t { 4 } << 20)
    {
        FaceServiceStandIn::Configuration configuration;
        configuration.mode = mode;
        configuration.apiKey = kKey;
        configuration.apiSecret = kSecret;
        configuration.age = 31;
        configuration.gender = "Female";
        configuration.maxUploadBytes = maxUploadBytes;
        m_service = std::make_unique<FaceServiceStandIn>(configuration);
        // start returns the port, so a non-positive value means the service did not come up and
        // error() says why; an ASSERT in this helper returns only from start, not from the calling
        // test.
        ASSERT_GT(m_service->start(), 0) << m_service->error();
        // The shared client is reset before initialize so that nothing from an earlier test
        // carries over, then aimed at this service's address.
        m_client.resetForTesting();
        m_client.initialize(kKey, kSecret, FaceAnalysisClient::Region::China);
        m_client.setEndpoint(m_service->baseURL());
    }
    void TearDown() override
    {
        // The service exists only if start was called, and the bounded-memory test builds its own.
        if (m_service)
            m_service->stop();
        m_client.resetForTesting();
    }
    std::string url(const char* path) const { return m_service->baseURL() + path; }

    // A reference to the process-wide client; every test shares it, hence the resets in start and
    // TearDown.
    FaceAnalysisClient& m_client = FaceAnalysisClient::shared();
    std::unique_ptr<FaceServiceStandIn> m_service;
};

// A hand-marked face of the example photograph: eye centres in pixels (means of the iBUG 68-point
// marks 36-41 and 42-47).
struct MarkedFace {
    Point leftEye;
    Point rightEye;
};

} // namespace

TEST_F(FaceServiceTest, AnalysingModeAnswersTheServiceShapeForTheFacesOfAPhotograph)
{
    const fs::path photo = kFaces / "2008_001009.jpg";
    if (!fs::exists(photo))
        GTEST_SKIP() << "needs the example photographs of Debian's libdlib19.1";
    start(FaceServiceStandIn::Mode::Analysing);
    const auto picture = Picture::fromFile(photo.string());
    ASSERT_TRUE(picture);
    const auto detector = FaceDetector::open({}, kKey);
    ASSERT_TRUE(detector);
    const FaceDetectionResult detection = detector->detect(*picture);
    // At least two detections are needed because two faces of this photograph are hand-marked
    // below.
    ASSERT_GE(detection.faces.size(), 2u);

    const FaceAnalysisReply reply = m_client.uploadDetection(detection, 37, "tag-1");
    ASSERT_TRUE(reply.success) << reply.errorMessage;
    const Json& content = reply.content;
    // The photograph is 360 by 480 pixels; the same sizes turn percent coordinates back into
    // pixels below.
    EXPECT_EQ(content["img_width"], 360);
    EXPECT_EQ(content["img_height"], 480);
    EXPECT_TRUE(isHexId(content["img_id"]));
    EXPECT_TRUE(isHexId(content["session_id"]));
    ASSERT_EQ(content["face"].size(), detection.faces.size());

    // Eye centres of the two marked faces in pixels, left eye first.
    const MarkedFace marked[] = { { { 166.5, 106.3 }, { 195.5, 101.2 } }, { { 149.7, 240.5 }, { 184.2, 232.8 } } };
    // Positions come back as percents of the picture; multiplying x by 3.6 and y by 4.8 undoes
    // that, so x = 50 becomes 180 pixels.
    const auto pixels = [](const Json& point) { return Point { point["x"].get<double>() * 3.6, point["y"].get<double>() * 4.8 }; };
    // found[i] records whether any returned face matched marked face i; extra detections simply
    // match none.
    std::vector<bool> found(std::size(marked), false);
    for (const Json& face : content["face"]) {
        SCOPED_TRACE(face.dump());
        EXPECT_TRUE(isHexId(face["face_id"]));
        EXPECT_EQ(face["tag"], "tag-1");
        EXPECT_EQ(face["attribute"]["age"]["value"], 31);
        EXPECT_EQ(face["attribute"]["gender"]["value"], "Female");
        const std::string glass = face["attribute"]["glass"]["value"];
        EXPECT_TRUE(glass == "None" || glass == "Normal" || glass == "Dark") << glass;
        const Json& position = face["position"];
        for (const char* key : { "center", "eye_left", "eye_right", "nose", "mouth_left", "mouth_right" }) {
            for (const char* axis : { "x", "y" }) {
                const double value = position[key][axis];
                EXPECT_TRUE(value >= 0 && value <= 100) << key << axis << " " << value;
            }
        }
        const Point left = pixels(position["eye_left"]);
        const Point right = pixels(position["eye_right"]);
        EXPECT_LT(left.x, right.x);
        for (std::size_t i = 0; i < std::size(marked); ++i) {
            // A face matches a marked one when the midpoint of its eyes lies within a quarter of
            // the marked interocular distance of the marked midpoint; for the first face that
            // distance is hypot(29, -5.1) ≈ 29.4 pixels, so the allowed error is about 7.4 pixels.
            const double interocular = std::hypot(marked[i].rightEye.x - marked[i].leftEye.x, marked[i].rightEye.y - marked[i].leftEye.y);
            const double error = std::hypot((left.x + right.x - marked[i].leftEye.x - marked[i].rightEye.x) / 2,
                (left.y + right.y - marked[i].leftEye.y - marked[i].rightEye.y) / 2);
            found[i] = found[i] || error < 0.25 * interocular;
        }

        // Each face_id returned by detection must work in a landmark call, so the service has to
        // remember the faces it detected.
        const FaceAnalysisReply landmark = m_client.landmark(face["face_id"], 0);
        ASSERT_TRUE(landmark.success) << landmark.errorMessage;
        const Json& result = landmark.content["result"][0];
        EXPECT_EQ(result["face_id"], face["face_id"]);
        EXPECT_TRUE(isHexId(landmark.content["session_id"]));
        // The face's sides at eye height lie outside the eyes.
        EXPECT_LT(pixels(result["landmark"]["contour_left1"]).x, left.x);
        EXPECT_GT(pixels(result["landmark"]["contour_right1"]).x, right.x);
    }
    // Every marked face must be matched by some returned face.
    EXPECT_EQ(found, std::vector<bool>(std::size(marked), true));
}

TEST_F(FaceServiceTest, AnalysingModeAnswersOnlyTheAttributesAskedFor)
{
    start(FaceServiceStandIn::Mode::Analysing);
    const Picture picture = *Picture::decode(jpegOfSize(100, 80));
    // Only the glass attribute is requested, so age and gender must be absent from the reply.
    const FaceAnalysisReply reply = m_client.uploadDetection(picture, { Rect::make(20, 10, 50, 50) }, FaceAnalysisClient::kAttributeGlass, "");
    ASSERT_TRUE(reply.success) << reply.errorMessage;
    const Json& attribute = reply.content["face"][0]["attribute"];
    EXPECT_TRUE(attribute.contains("glass"));
    EXPECT_FALSE(attribute.contains("age"));
    EXPECT_FALSE(attribute.contains("gender"));
    // Percent of the uploaded picture: the rectangle's centre (45, 35) of 100 x 80.
    EXPECT_DOUBLE_EQ(reply.content["face"][0]["position"]["center"]["x"], 45);
    // The y centre 35 of 80 is 43.75 percent; width 50 of 100 is 50 percent, and height 50 of 80
    // is 62.5 percent.
    EXPECT_DOUBLE_EQ(reply.content["face"][0]["position"]["center"]["y"], 43.75);
    EXPECT_DOUBLE_EQ(reply.content["face"][0]["position"]["width"], 50);
    EXPECT_DOUBLE_EQ(reply.content["face"][0]["position"]["height"], 62.5);
}

TEST_F(FaceServiceTest, RefusesBadRequestsWithTheServiceErrors)
{
    // A 64 KiB upload limit lets the 100 KiB file below produce IMAGE_FILE_TOO_LARGE.
    start(FaceServiceStandIn::Mode::Analysing, 64 * 1024);
    const std::string picture = jpegOfSize(40, 30);
    const auto upload = [&](const std::string& image, const std::string& rectangles) {
        MultipartFormBody form = credentials();
        if (!image.empty())
            form.addFile("img", "a.jpg", "image/jpeg", image);
        form.addField("face_rect", rectangles);
        return form;
    };
    // 65 well-formed rectangles, which the service refuses as too many faces.
    std::string manyFaces = "[";
    for (int i = 0; i < 65; ++i)
        manyFaces += std::string(i ? "," : "") + R"({"x": 1, "y": 1, "width": 5, "height": 5})";
    manyFaces += "]";
    MultipartFormBody noCredentials;
    noCredentials.addField("face_rect", "[]");
    MultipartFormBody wrongSecret;
    wrongSecret.addField("api_key", kKey);
    wrongSecret.addField("api_secret", "guess");
    MultipartFormBody bigUpload = credentials();
    bigUpload.addFile("img", "a.jpg", "image/jpeg", std::string(100 * 1024, 'x'));
    MultipartFormBody unknownFace = credentials();
    unknownFace.addField("face_id", "0123");
    MultipartFormBody badType = credentials();
    badType.addField("face_id", "0123");
    badType.addField("type", "7p");

    // Each row gives the path, form and method to send plus the expected status and error text;
    // the form is copied into the row, so each row's form is separate from the others.
    const struct {
        const char* name;
        const char* path;
        MultipartFormBody form;
        const char* method;
        int status;
        const char* error;
    } cases[] = {
        { "no credentials", FaceServiceStandIn::kDetectPath, noCredentials, "POST", 401, "AUTHORIZATION_ERROR" },
        { "no form at all", FaceServiceStandIn::kDetectPath, MultipartFormBody(), "POST", 400, "BAD_REQUEST" },
        { "wrong secret", FaceServiceStandIn::kLandmarkPath, wrongSecret, "POST", 401, "AUTHORIZATION_ERROR" },
        { "no picture", FaceServiceStandIn::kDetectPath, upload("", "[]"), "POST", 400, "MISSING_ARGUMENTS: img" },
        { "no picture bytes", FaceServiceStandIn::kDetectPath, upload("GIF89a", "[]"), "POST", 400, "IMAGE_ERROR_UNSUPPORTED_FORMAT: img" },
        { "rectangles not JSON", FaceServiceStandIn::kDetectPath, upload(picture, "1,2,3,4"), "POST", 400, "BAD_ARGUMENTS: face_rect" },
        { "rectangle without a size", FaceServiceStandIn::kDetectPath, upload(picture, R"([{"x": 1, "y": 1, "width": 0, "height": 5}])"), "POST", 400, "BAD_ARGUMENTS: face_rect" },
        { "rectangle far out", FaceServiceStandIn::kDetectPath, upload(picture, R"([{"x": 1e300, "y": 1, "width": 5, "height": 5}])"), "POST", 400, "BAD_ARGUMENTS: face_rect" },
        { "rectangle as text", FaceServiceStandIn::kDetectPath, upload(picture, R"([{"x": "1", "y": 1, "width": 5, "height": 5}])"), "POST", 400, "BAD_ARGUMENTS: face_rect" },
        { "too many faces", FaceServiceStandIn::kDetectPath, upload(picture, manyFaces), "POST", 400, "BAD_ARGUMENTS: face_rect" },
        { "upload too large", FaceServiceStandIn::kDetectPath, bigUpload, "POST", 413, "IMAGE_FILE_TOO_LARGE" },
        { "unknown face", FaceServiceStandIn::kLandmarkPath, unknownFace, "POST", 400, "BAD_ARGUMENTS: face_id" },
        { "unknown point set", FaceServiceStandIn::kLandmarkPath, badType, "POST", 400, "BAD_ARGUMENTS: type" },
        { "unknown endpoint", "/detection/other", credentials(), "POST", 404, "API_NOT_FOUND" },
        { "GET", FaceServiceStandIn::kDetectPath, credentials(), "GET", 404, "API_NOT_FOUND" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Answer answer = post(url(row.path), row.form, row.method);
        EXPECT_EQ(answer.status, row.status);
        // Every refusal must carry both an error text and an integer error_code.
        EXPECT_EQ(answer.body["error"], row.error) << answer.body.dump();
        EXPECT_TRUE(answer.body["error_code"].is_number_integer());
    }
}

TEST_F(FaceServiceTest, ScriptedModeAnswersQueuedRepliesBeforeTheFixedOneAndRecordsTheForms)
{
    start(FaceServiceStandIn::Mode::Scripted);
    // With nothing set or queued for a path, the service answers NO_SCRIPTED_REPLY; this call is
    // still the first of the five recorded requests.
    EXPECT_EQ(m_client.landmark("f", 0).errorMessage, "NO_SCRIPTED_REPLY");
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 200, R"({"n": "fixed"})" });
    // Queued replies are used once each, in order, before the fixed reply from setReply, which
    // then answers every later call.
    m_service->queueReply(FaceServiceStandIn::kLandmarkPath, { 200, R"({"n": 1})" });
    m_service->queueReply(FaceServiceStandIn::kLandmarkPath, { 503, R"({"error": "SERVER_TOO_BUSY", "error_code": 1202})" });

    EXPECT_EQ(m_client.landmark("f", 0).content["n"], 1);
    // The 503 reply's error text reaches the client's errorMessage.
    EXPECT_EQ(m_client.landmark("f", 0).errorMessage, "SERVER_TOO_BUSY");
    EXPECT_EQ(m_client.landmark("f", 0).content["n"], "fixed");
    EXPECT_EQ(m_client.landmark("f", 0).content["n"], "fixed");

    const auto requests = m_service->requests();
    // The unscripted call counts too: 1 + 4 = 5.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].path, FaceServiceStandIn::kLandmarkPath);
    // The secret survives only as its length in fieldSizes; its text is absent from textFields.
    EXPECT_EQ(requests[4].fieldSizes.at("api_secret"), std::string(kSecret).size());
    // The credentials themselves are never kept.
    EXPECT_EQ(requests[4].textFields.count("api_key"), 0u);
    EXPECT_EQ(requests[4].textFields.count("api_secret"), 0u);
    m_service->clearRequests();
    EXPECT_TRUE(m_service->requests().empty());
}

// What the service remembers cannot be grown from outside: a request without the key leaves
// nothing, and the remembered forms are bounded in bytes, not only in number.
TEST_F(FaceServiceTest, RefusedRequestsLeaveNothingAndTheMemoryOfRequestsIsBoundedInBytes)
{
    FaceServiceStandIn::Configuration configuration;
    configuration.apiKey = kKey;
    configuration.apiSecret = kSecret;
    // A 128 KiB budget holds at most three face_id fields of 32,769 or more bytes each, since four
    // would take at least 131,076 > 131,072 bytes, so twenty posts must push older ones out.
    configuration.requestMemoryBytes = 128 * 1024;
    m_service = std::make_unique<FaceServiceStandIn>(configuration);
    ASSERT_GT(m_service->start(), 0) << m_service->error();
    const std::string padding(32 * 1024, 'p');

    MultipartFormBody anonymous;
    anonymous.addField("face_id", padding);
    MultipartFormBody guessing;
    guessing.addField("api_key", kKey);
    guessing.addField("api_secret", "guess");
    guessing.addField("face_id", padding);
    // An anonymous form, a wrong secret, then anonymous again: each must get 401 and none may be
    // recorded.
    for (const MultipartFormBody* form : { &anonymous, &guessing, &anonymous })
        EXPECT_EQ(post(url(FaceServiceStandIn::kLandmarkPath), *form).status, 401);
    EXPECT_TRUE(m_service->requests().empty());

    for (int i = 0; i < 20; ++i) {
        MultipartFormBody form = credentials();
        form.addField("face_id", padding + std::to_string(i));
        // The replies are ignored; only what the service remembers is checked.
        post(url(FaceServiceStandIn::kLandmarkPath), form);
    }
    const auto requests = m_service->requests();
    ASSERT_FALSE(requests.empty());
    std::size_t kept = 0;
    for (const auto& request : requests)
        kept += request.textFields.at("face_id").size();
    EXPECT_LE(kept, configuration.requestMemoryBytes);
    // Fewer than 20 kept shows that older requests were dropped, and the last one kept must be the
    // newest.
    EXPECT_LT(requests.size(), 20u);
    EXPECT_EQ(requests.back().textFields.at("face_id"), padding + "19") << "the latest is always there";
}
