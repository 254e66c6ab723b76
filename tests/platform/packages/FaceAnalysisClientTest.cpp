/*
 * Exercises the process-wide FaceAnalysisClient against a local FaceServiceStandIn, which records
 * each form it receives and answers each path with whatever setReply set for it. SetUp starts that
 * service with known credentials, then resets the client, initialises it and points it at the
 * service's /v2/ address. TearDown stops the service and resets both the client and the Settings
 * overrides, since both would otherwise carry state into the next test. The tests cover the
 * multipart fields sent for detection and landmark requests, how attribute mask bits map to names,
 * and how failures choose their code and message. They also cover timeouts, refused redirects,
 * debug logging that leaves out the credentials, and the layout MultipartFormBody builds.
 */
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URLError.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/FaceDetector.h"
#include "platform/packages/MultipartFormBody.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StderrCapture.h"
#include "tools/face_service/FaceServiceStandIn.h"

namespace {

// Distinctive enough that any trace of them in a log line is found.
constexpr const char* kKey = "key-0123456789abcdef-KEY";
constexpr const char* kSecret = "secret-fedcba9876543210-SECRET";

const char* kDetectReply = R"({"face": [{"face_id": "a1b2", "attribute": {"age": {"value": 23, "range": 5},
    "gender": {"value": "Male", "confidence": 99.1}, "glass": {"value": "None", "confidence": 98.0}},
    "position": {"center": {"x": 50, "y": 40}, "width": 30, "height": 40, "eye_left": {"x": 40, "y": 35},
    "eye_right": {"x": 60, "y": 35}}, "tag": ""}], "img_id": "c3", "img_width": 77, "img_height": 60,
    "session_id": "d4"})";

// A 77 by 60 picture of one flat colour, matching the image size in kDetectReply; the form checks
// compare the sent image size with a fresh encodeJPEG() of this picture.
Picture smallPicture()
{
    PixelBuffer pixels(77, 60);
    pixels.fill(Rect::make(0, 0, 77, 60), { 200, 180, 160, 255 });
    return Picture::fromPixels(pixels);
}

class FaceAnalysisClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        FaceServiceStandIn::Configuration configuration;
        configuration.apiKey = kKey;
        configuration.apiSecret = kSecret;
        m_service = std::make_unique<FaceServiceStandIn>(configuration);
        // start() must return a positive value; otherwise the service's error() text is printed
        // and the test stops.
        ASSERT_GT(m_service->start(), 0) << m_service->error();
        // The shared client keeps its setup between tests, so it is reset before being initialised
        // again.
        m_client.resetForTesting();
        m_client.initialize(kKey, kSecret, FaceAnalysisClient::Region::China);
        // With this base, detection requests arrive at /v2/detection/detect and landmark requests
        // at /v2/detection/landmark.
        m_client.setEndpoint(m_service->baseURL() + "/v2/");
    }
    void TearDown() override
    {
        m_service->stop();
        m_client.resetForTesting();
        // Clears overrides such as max_reply_bytes so that no later test inherits them.
        Settings::shared().clearOverrides();
    }

    FaceAnalysisReply upload()
    {
        // Two faces with tracking ids 1 and 2 on smallPicture. Mask 37 asks for age, gender and
        // glass, and the tag is empty.
        const FaceDetectionResult result { { { Rect::make(10, 12, 30, 31), 1 }, { Rect::make(45.5, 5, 20, 20), 2 } }, smallPicture() };
        return m_client.uploadDetection(result, 37, "");
    }

    // A reference to the process-wide client, which is why SetUp and TearDown both reset it.
    FaceAnalysisClient& m_client = FaceAnalysisClient::shared();
    std::unique_ptr<FaceServiceStandIn> m_service;
};

} // namespace

TEST_F(FaceAnalysisClientTest, UploadSendsTheDetectionAsAFormAndReadsTheServiceAnswer)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kDetectReply });
    const FaceAnalysisReply reply = upload();

    ASSERT_TRUE(reply.success) << reply.errorMessage;
    EXPECT_EQ(reply.errorMessage, "");
    EXPECT_EQ(reply.content["face"][0]["face_id"], "a1b2");
    EXPECT_EQ(reply.content["face"][0]["attribute"]["glass"]["value"], "None");

    const auto requests = m_service->requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    EXPECT_EQ(sent.path, "/v2/detection/detect");
    // The form's field order is fixed: credentials first, then the image, the rectangles as JSON
    // text, the attribute list and the tag.
    EXPECT_EQ(sent.fieldNames, (std::vector<std::string> { "api_key", "api_secret", "img", "face_rect", "attribute", "tag" }));
    EXPECT_EQ(sent.fieldSizes.at("api_key"), std::string(kKey).size());
    // The image goes out as JPEG, the same number of bytes as a fresh encoding of the same pixels.
    EXPECT_EQ(sent.fieldSizes.at("img"), smallPicture().encodeJPEG().size());
    EXPECT_EQ(sent.textFields.at("attribute"), "age,gender,glass");
    EXPECT_EQ(sent.textFields.at("tag"), "");
    // face_rect is compared as parsed JSON rather than as text, so spacing and number format don't
    // matter, but the fractional 45.5 must come through.
    const auto rectangles = JsonText::parse(sent.textFields.at("face_rect"));
    ASSERT_TRUE(rectangles);
    EXPECT_EQ(*rectangles, Json::parse(R"([{"x": 10, "y": 12, "width": 30, "height": 31}, {"x": 45.5, "y": 5, "width": 20, "height": 20}])"));
}

TEST_F(FaceAnalysisClientTest, RectanglesInPointsOfAScaledPictureGoOutInItsPixels)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, "{}" });
    // The picture has scale 2, so the rectangle 5, 6, 10, 10 in points is doubled to 10, 12, 20,
    // 20 in pixels before it is sent. Mask 1 alone asks only for age.
    const FaceAnalysisReply reply = m_client.uploadDetection(smallPicture().withScale(2), { Rect::make(5, 6, 10, 10) }, 1, "t&x");
    ASSERT_TRUE(reply.success) << reply.errorMessage;
    const auto sent = m_service->requests().at(0);
    EXPECT_EQ(*JsonText::parse(sent.textFields.at("face_rect")), Json::parse(R"([{"x": 10, "y": 12, "width": 20, "height": 20}])"));
    EXPECT_EQ(sent.textFields.at("attribute"), "age");
    // The tag reaches the service exactly as written, with the ampersand unescaped.
    EXPECT_EQ(sent.textFields.at("tag"), "t&x");
}

TEST_F(FaceAnalysisClientTest, LandmarkAsksForTheFaceWithTheDefaultPointSet)
{
    m_service->setReply(FaceServiceStandIn::kLandmarkPath,
        { 200, R"({"result": [{"face_id": "a1b2", "landmark": {"contour_left1": {"x": 20, "y": 35}, "contour_right1": {"x": 80, "y": 35}}}], "session_id": "e5"})" });
    // kLandmarkDefault goes out as the type field 83p, and the landmark form carries no image.
    const FaceAnalysisReply reply = m_client.landmark("a1b2", FaceAnalysisClient::kLandmarkDefault);

    ASSERT_TRUE(reply.success) << reply.errorMessage;
    EXPECT_EQ(reply.content["result"][0]["landmark"]["contour_right1"]["x"], 80);
    const auto sent = m_service->requests().at(0);
    EXPECT_EQ(sent.path, "/v2/detection/landmark");
    EXPECT_EQ(sent.fieldNames, (std::vector<std::string> { "api_key", "api_secret", "face_id", "type" }));
    EXPECT_EQ(sent.textFields.at("face_id"), "a1b2");
    EXPECT_EQ(sent.textFields.at("type"), "83p");
}

TEST(FaceAnalysisClientAttributes, MaskBitsNameTheAttributesInTheServiceOrder)
{
    const struct {
        int mask;
        const char* list;
    } cases[] = {
        { 37, "age,gender,glass" }, { 1, "age" }, { 4, "gender" }, { 32, "glass" }, { 36, "gender,glass" }, { 0, "" }, { 2 | 8, "" },
    };
    // Each bit names one attribute, in a fixed order: 1 is age, 4 is gender, 32 is glass. So 37 (1
    // + 4 + 32) gives all three and 36 gives gender,glass. Bits 2 and 8 add no name, and 0 gives
    // an empty list.
    for (const auto& row : cases)
        EXPECT_EQ(FaceAnalysisClient::attributeList(row.mask), row.list) << row.mask;
}

TEST_F(FaceAnalysisClientTest, FailuresCarryTheServiceMessageOrTheTransferError)
{
    // Two hundred opening brackets followed by as many closing ones.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // The rows set out the rules. A string error uses error_code when there is one, and otherwise
    // the HTTP status. An error body without usable text is reported as HTTP and its status. A 200
    // whose body is not exactly one JSON object, trailing NUL bytes included, gets
    // kCannotDecodeContent.
    const struct {
        const char* name;
        int status;
        std::string body;
        int code;
        const char* message; // a part of the message
    } cases[] = {
        { "service error", 401, R"({"error": "AUTHORIZATION_ERROR", "error_code": 1002})", 1002, "AUTHORIZATION_ERROR" },
        { "service error without a code", 500, R"({"error": "INTERNAL_ERROR"})", 500, "INTERNAL_ERROR" },
        { "error status without JSON", 502, "<html>bad gateway</html>", 502, "HTTP 502" },
        { "error text that is no text", 400, R"({"error": 7, "error_code": 1})", 400, "HTTP 400" },
        { "success that is not JSON", 200, "face: none", URLError::kCannotDecodeContent, "not a JSON object" },
        { "success that is a list", 200, "[1, 2]", URLError::kCannotDecodeContent, "not a JSON object" },
        { "nesting too deep", 200, deep, URLError::kCannotDecodeContent, "not a JSON object" },
        { "success followed by NUL bytes", 200, R"({"face":[]})" + std::string(16, '\0'), URLError::kCannotDecodeContent, "not a JSON object" },
        { "oversized", 200, "{\"pad\": \"" + std::string(4096, 'x') + "\"}", URLError::kDataLengthExceedsMaximum, "" },
    };
    // Caps replies at 2048 bytes, so the row whose body exceeds 4096 bytes fails with
    // kDataLengthExceedsMaximum; TearDown removes the cap.
    Settings::shared().setOverride("max_reply_bytes", "2048");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_service->setReply(FaceServiceStandIn::kDetectPath, { row.status, row.body });
        const FaceAnalysisReply reply = upload();
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.errorCode, row.code);
        // For the oversized row the expected part is empty, which find matches at position 0, so
        // only the next check constrains that message.
        EXPECT_NE(reply.errorMessage.find(row.message), std::string::npos) << reply.errorMessage;
        EXPECT_FALSE(reply.errorMessage.empty());
        // Whatever the failure, content is an empty JSON object and holds nothing from the body.
        EXPECT_TRUE(reply.content.is_object() && reply.content.empty());
    }
}

TEST_F(FaceAnalysisClientTest, WrongSecretGetsTheServiceAuthorisationError)
{
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 200, R"({"result": []})" });
    // The client is reinitialised with another secret while the service keeps kSecret. The
    // service's authorisation error comes back with its code 1002, even though a 200 reply is set
    // for the landmark path.
    m_client.initialize(kKey, "not-the-secret", FaceAnalysisClient::Region::China);
    const FaceAnalysisReply reply = m_client.landmark("a1b2", 0);
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.errorMessage, "AUTHORIZATION_ERROR");
    EXPECT_EQ(reply.errorCode, 1002);
}

TEST_F(FaceAnalysisClientTest, SlowReplyEndsAtTheTimeOut)
{
    // Cuts the client's time limits to fractions of a second for this test.
    m_client.setTimeoutsForTesting(0.3, 0.2);
    // The stand-in's stop ends its wait, so the test does not sit out the delay.
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kDetectReply, std::chrono::seconds(60) });
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 200, "{}", std::chrono::seconds(60) });
    // The braced list runs upload() before landmark(), and each one waits out the shortened limit.
    for (const auto& reply : { upload(), m_client.landmark("a1b2", 0) }) {
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.errorCode, URLError::kTimedOut);
        EXPECT_FALSE(reply.errorMessage.empty());
    }
}

TEST_F(FaceAnalysisClientTest, NoServiceOrNoEndpointFailsWithItsOwnMessage)
{
    const std::string endpoint = m_service->baseURL();
    // With the service stopped the connection fails. The empty endpoint set next fails earlier
    // still, as a bad URL.
    m_service->stop();
    FaceAnalysisReply reply = upload();
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.errorCode, URLError::kCouldNotConnect);
    EXPECT_FALSE(reply.errorMessage.empty());

    m_client.setEndpoint("");
    reply = m_client.landmark("a1b2", 0);
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.errorCode, URLError::kBadURL);
}

// The form carries the key and the secret: a service that sends it on elsewhere gets a failure, and
// nothing reaches the other address.
TEST_F(FaceAnalysisClientTest, ARedirectIsAFailureAndTheCredentialsStayWithTheConfiguredAddress)
{
    LoopbackServer elsewhere;
    std::vector<std::string> arrived;
    std::mutex arrivedMutex;
    // Records every body that reaches this server, and the test expects none to arrive.
    elsewhere.post(".*", [&](const LoopbackRequest& request, LoopbackReply& reply) {
        std::lock_guard lock(arrivedMutex);
        arrived.push_back(request.body);
        reply.setContent(kDetectReply, "application/json");
    });
    ASSERT_GT(elsewhere.start(), 0);
    for (const int status : { 301, 302, 307, 308 }) {
        // Each status gets a fresh redirecting server, destroyed when its loop iteration ends.
        LoopbackServer redirecting;
        redirecting.post(".*", [&](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.status = status;
            // Sends the client on to the same path on the other server.
            reply.setHeader("Location", elsewhere.url(request.path));
        });
        ASSERT_GT(redirecting.start(), 0);
        m_client.setEndpoint(redirecting.url("/v2"));
        for (const auto& reply : { upload(), m_client.landmark("a1b2", 0) }) {
            SCOPED_TRACE(status);
            EXPECT_FALSE(reply.success);
            // The redirect's own status becomes the error code, e.g. 307 for a 307 answer.
            EXPECT_EQ(reply.errorCode, status);
            EXPECT_NE(reply.errorMessage.find("redirect"), std::string::npos) << reply.errorMessage;
        }
    }
    // Takes the lock before reading arrived, which the handler fills under the same lock.
    std::lock_guard lock(arrivedMutex);
    EXPECT_TRUE(arrived.empty());
}

TEST_F(FaceAnalysisClientTest, DebugModeLogsEachExchangeWithoutTheCredentials)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kDetectReply });
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 404, R"({"error": "INVALID_FACE_ID", "error_code": 1005})" });
    {
        // Without debug mode, an upload writes nothing naming detection to stderr.
        StderrCapture quiet;
        ASSERT_TRUE(upload().success);
        EXPECT_EQ(quiet.text().find("detection"), std::string::npos) << quiet.text();
    }

    StderrCapture log;
    m_client.setDebugMode(true);
    ASSERT_TRUE(upload().success);
    EXPECT_FALSE(m_client.landmark("a1b2", 0).success);
    const std::string text = log.text();
    // A lower bound on the logged size, counting only the key, the secret and the JPEG. The other
    // fields and the multipart framing make the logged count larger.
    const std::size_t formSize = std::string(kKey).size() + std::string(kSecret).size() + smallPicture().encodeJPEG().size();
    const std::regex uploadLine(R"(POST /v2/detection/detect, (\d+) bytes)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, uploadLine)) << text;
    EXPECT_GT(std::stoul(match[1]), formSize);
    EXPECT_NE(text.find("/v2/detection/detect answered HTTP 200"), std::string::npos) << text;
    EXPECT_NE(text.find("POST /v2/detection/landmark, "), std::string::npos) << text;
    // A failed exchange, here the 404 from landmark, is logged as well.
    EXPECT_NE(text.find("/v2/detection/landmark answered HTTP 404"), std::string::npos) << text;
    // Neither credential may appear anywhere in the log.
    EXPECT_EQ(text.find(kKey), std::string::npos) << text;
    EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
}

TEST(MultipartFormBody, LaysOutEachPartBetweenBoundariesWithQuotedNames)
{
    MultipartFormBody form;
    form.addField("plain", "value");
    // A name with a double quote, a file name with CR and LF, and four bytes of content including
    // a NUL. The content string is built with an explicit length so the NUL and the byte after it
    // are kept.
    form.addFile("pic\"ture", "a\r\nb.jpg", "image/jpeg", std::string("\xff\xd8\0x", 4));
    const auto built = form.build();

    const std::string prefix = "multipart/form-data; boundary=";
    // rfind from position 0 can only match at the start, so this checks that the content type
    // begins with the prefix.
    ASSERT_EQ(built.contentType.rfind(prefix, 0), 0u);
    const std::string boundary = built.contentType.substr(prefix.size());
    ASSERT_FALSE(boundary.empty());
    // In names, a double quote becomes %22 and CR LF becomes %0D%0A. The file bytes are copied
    // unchanged, and the body ends with the boundary followed by two dashes.
    EXPECT_EQ(built.body,
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"plain\"\r\n\r\nvalue\r\n"
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"pic%22ture\"; filename=\"a%0D%0Ab.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" + std::string("\xff\xd8\0x", 4) + "\r\n"
        "--" + boundary + "--\r\n");
}
