// How well the offline road finds faces and their eyes, on the hand-marked faces of Debian's
// libdlib19.1 examples (training_with_face_landmarks.xml: a box and the 68 iBUG points per face).
// Each marked face is put into a photo-area-shaped crop as a customer's crop leaves it, then taken
// down the try-on road: the crop redrawn at a tenth of its size, the offline detector, the analysing
// service's reading of the detected face (called directly, without HTTP). Reported as counters:
//   found        share of the marked faces the detector found (target at least 0.90)
//   chance_hits  detections holding no marked face, over all crops
//   median, p90  eye-centre error over the inter-ocular distance, per eye of every found face
//                (targets at most 0.10 and 0.20)
// The time is that of the whole road for all faces, beside no reference: accuracy is the figure here.
// faceAccuracyAcrossFramings pools the same figures over other customer crops (the face larger or
// smaller, off to either side) and their mirror images: a few faces decide a 90th percentile, and
// the analyser must serve any crop, not the one framing above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RunBenchmarks.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceDetector.h"
#include "tools/face_service/FaceAnalyser.h"
#include "tryon/TryGlassViewController.h"

namespace {

const std::filesystem::path kFaces = "/usr/share/doc/libdlib19.1/examples/faces";
const std::filesystem::path kMarks = kFaces / "training_with_face_landmarks.xml";

// The photo area in points, drawn at scale 2 as the screenshot is.
constexpr double kAreaWidth = 768;
constexpr double kAreaHeight = 672;
constexpr double kScreenScale = 2;
// A customer's crop of a portrait: the face box `share` of the area's width, its centre `across` the
// area's width and a little above the middle, mirrored or not.
constexpr double kFaceCentreHeight = 0.45;
struct Framing {
    double share = 1.0 / 3;
    double across = 0.5;
    bool mirrored = false;
};

struct MarkedFace {
    std::string file;
    Rect box;
    // Eye centres as seen in the photo: the left one is the person's right eye (points 36 to 41).
    Point eyeLeft;
    Point eyeRight;
};

std::optional<double> attribute(const std::string& tag, const std::string& name)
{
    const std::string key = " " + name + "='";
    const auto start = tag.find(key);
    if (start == std::string::npos)
        return std::nullopt;
    return std::strtod(tag.c_str() + start + key.size(), nullptr);
}

// The few tags of dlib's image-metadata file that matter here, read line by line.
std::vector<MarkedFace> readMarkedFaces(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<MarkedFace> faces;
    std::string file;
    std::map<int, Point> parts;
    Rect box;
    bool inBox = false;
    auto finishBox = [&] {
        if (!inBox)
            return;
        inBox = false;
        Point left, right;
        for (int i = 0; i < 6; ++i) {
            if (!parts.count(36 + i) || !parts.count(42 + i))
                return;
            left.x += parts[36 + i].x / 6;
            left.y += parts[36 + i].y / 6;
            right.x += parts[42 + i].x / 6;
            right.y += parts[42 + i].y / 6;
        }
        faces.push_back({file, box, left, right});
    };
    for (std::string line; std::getline(in, line);) {
        if (line.find("<image ") != std::string::npos) {
            const auto start = line.find("file='") + 6;
            file = line.substr(start, line.find('\'', start) - start);
        } else if (line.find("<box ") != std::string::npos) {
            finishBox();
            box = Rect::make(attribute(line, "left").value_or(0), attribute(line, "top").value_or(0),
                             attribute(line, "width").value_or(0), attribute(line, "height").value_or(0));
            parts.clear();
            inBox = true;
        } else if (line.find("<part ") != std::string::npos) {
            const auto name = line.find("name='") + 6;
            parts[std::atoi(line.c_str() + name)] = {attribute(line, "x").value_or(0), attribute(line, "y").value_or(0)};
        } else if (line.find("</box>") != std::string::npos) {
            finishBox();
        }
    }
    return faces;
}

// The crop of the photo area in which `face` sits as a customer's crop would leave it, at the
// screen's pixels (scale 1, as the screenshot's cut is), and the mapping from photo pixels to area
// points.
struct AreaCrop {
    Picture picture;
    double scale = 1;
    Point offset;
    bool mirrored = false;

    [[nodiscard]] Point toArea(Point photo) const
    {
        const double x = offset.x + photo.x * scale;
        return {mirrored ? kAreaWidth - x : x, offset.y + photo.y * scale};
    }
};

AreaCrop cropAround(const Picture& photo, const MarkedFace& face, const Framing& framing)
{
    const double scale = kAreaWidth * framing.share / face.box.width();
    const Point offset {kAreaWidth * framing.across - face.box.midX() * scale, kAreaHeight * kFaceCentreHeight - face.box.midY() * scale};
    ImageContext context({kAreaWidth, kAreaHeight}, true, kScreenScale);
    context.canvas().drawPicture(photo, Rect::make(offset.x, offset.y, photo.size().width * scale, photo.size().height * scale));
    const Picture shot = context.takePicture().withScale(1);
    return {framing.mirrored ? shot.mirrored() : shot, scale, offset, framing.mirrored};
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const auto above = std::min(values.size() - 1, below + 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
}

// A service position (percent of the small picture) as a point of the photo area.
Point converted(Point percent)
{
    return {percent.x * kAreaWidth * 0.01, percent.y * kAreaHeight * 0.01};
}

struct Evaluation {
    int faces = 0;
    int found = 0;
    int eyesByCascade = 0;
    int chanceHits = 0;
    std::vector<double> eyeErrors;
};

void evaluate(const std::vector<MarkedFace>& marked, const FaceAnalyser& analyser, const Framing& framing, Evaluation& evaluation)
{
    std::map<std::string, std::optional<Picture>> photos;
    for (const MarkedFace& face : marked) {
        auto& photo = photos[face.file];
        if (!photo)
            photo = Picture::fromFile((kFaces / face.file).string());
        if (!photo)
            continue;
        ++evaluation.faces;
        const AreaCrop crop = cropAround(*photo, face, framing);
        const Size small {static_cast<float>(crop.picture.size().width) / 10.0f, static_cast<float>(crop.picture.size().height) / 10.0f};
        const Picture tenth = TryGlassViewController::scaleToSize(crop.picture, small);

        // The try-on screen opens a detector for every detection.
        const auto detector = FaceDetector::open({}, "bench");
        if (!detector)
            continue;
        const FaceDetectionResult result = detector->detect(tenth);
        // A mirror image shows the person's right eye on the right.
        const Point left = crop.toArea(framing.mirrored ? face.eyeRight : face.eyeLeft);
        const Point right = crop.toArea(framing.mirrored ? face.eyeLeft : face.eyeRight);
        const double toSmall = static_cast<double>(tenth.pixelWidth()) / kAreaWidth;
        auto inSmall = [&](const MarkedFace& any) {
            const Point l = crop.toArea(any.eyeLeft);
            const Point r = crop.toArea(any.eyeRight);
            return Point {(l.x + r.x) / 2 * toSmall, (l.y + r.y) / 2 * toSmall};
        };
        // A detection holding no marked face of the photo is a chance hit.
        for (const DetectedFace& detected : result.faces) {
            const bool holdsMarked = std::any_of(marked.begin(), marked.end(), [&](const MarkedFace& any) {
                return any.file == face.file && detected.bounds.contains(inSmall(any));
            });
            evaluation.chanceHits += holdsMarked ? 0 : 1;
        }
        // This face's detection: of those holding its eye midpoint, the one centred nearest to it.
        const Point middle = inSmall(face);
        const DetectedFace* hit = nullptr;
        for (const DetectedFace& detected : result.faces) {
            if (detected.bounds.contains(middle) && (!hit || distance(detected.bounds.center(), middle) < distance(hit->bounds.center(), middle)))
                hit = &detected;
        }
        if (!hit)
            continue;
        ++evaluation.found;
        const FaceAnalysis analysis = analyser.analyse(tenth, {hit->bounds}).front();
        if (analysis.eyeSource == EyeSource::Cascade)
            ++evaluation.eyesByCascade;
        const double interOcular = distance(left, right);
        evaluation.eyeErrors.push_back(distance(converted(analysis.eyeLeft), left) / interOcular);
        evaluation.eyeErrors.push_back(distance(converted(analysis.eyeRight), right) / interOcular);
    }
}

// The figures over all marked faces in each of `framings`, pooled.
void measure(benchmark::State& state, const std::vector<Framing>& framings)
{
    const std::vector<MarkedFace> marked = readMarkedFaces(kMarks);
    if (marked.empty()) {
        state.SkipWithError("the hand-marked faces of libdlib19.1 are missing");
        return;
    }
    const FaceAnalyser analyser;
    Evaluation evaluation;
    for (auto _ : state) {
        evaluation = {};
        for (const Framing& framing : framings)
            evaluate(marked, analyser, framing, evaluation);
    }
    const double faces = std::max(1, evaluation.faces);
    state.counters["faces"] = evaluation.faces;
    state.counters["found"] = evaluation.found / faces;
    state.counters["chance_hits"] = evaluation.chanceHits;
    state.counters["by_cascade"] = evaluation.found > 0 ? static_cast<double>(evaluation.eyesByCascade) / evaluation.found : 0;
    state.counters["median"] = quantile(evaluation.eyeErrors, 0.5);
    state.counters["p90"] = quantile(evaluation.eyeErrors, 0.9);
}

void faceAccuracy(benchmark::State& state)
{
    measure(state, {Framing {}});
}

void faceAccuracyAcrossFramings(benchmark::State& state)
{
    std::vector<Framing> framings;
    for (const bool mirrored : {false, true}) {
        for (const double share : {0.28, 1.0 / 3, 0.40}) {
            for (const double across : {0.45, 0.5, 0.55})
                framings.push_back({share, across, mirrored});
        }
    }
    measure(state, framings);
}

BENCHMARK(faceAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(faceAccuracyAcrossFramings)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    return runBenchmarks(argc, argv);
}
