/*
 * Renders picture files for two targets chosen on the command line: a fixed list of application
 * pictures drawn by the artwork helpers into a bundle folder, and the pictures a shop data folder
 * names, produced through ShopPictures. Each bundle image is handed to PictureFile::writePng, and
 * the outcomes of both targets are tallied in one shared Totals. Arguments are parsed first, then
 * an offscreen Qt GUI application is created before any drawing. The bundle is written before the
 * shop, and the exit status is failure when any picture failed.
 */
#include <QGuiApplication>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/picture_generator/BundleArtwork.h"
#include "tools/picture_generator/PictureFile.h"
#include "tools/picture_generator/SetupArtwork.h"
#include "tools/picture_generator/ShopPictures.h"
#include "tools/picture_generator/StartArtwork.h"

namespace {

// Printed to the error stream whenever the arguments are unusable; main then exits with status 2.
void usage()
{
    std::cerr << "usage: tingxi-picture-generator [--shop DATA_FOLDER] [--bundle IMAGES_FOLDER] [--verbose]\n"
                 "  --shop    draws the grid pictures, frame fronts and temples that DATA_FOLDER/shop.json names\n"
                 "  --bundle  draws the application's own pictures into IMAGES_FOLDER\n";
}

// Running counts for the whole run: the bundle adds one per item, and the shop step adds its
// summary's counts plus one failure per error message.
struct Totals {
    int written = 0;
    int unchanged = 0;
    int failed = 0;
};

void writeBundle(const std::filesystem::path& folder, Totals& totals)
{
    struct Item {
        const char* name;
        QImage image;
    };
    // Every image is drawn while this list is built, before the first file is written. The 1 or 2
    // passed to each helper except icon matches the plain file and its @2x twin; guidePage takes
    // its page number first.
    const std::vector<Item> items = {
        { "icon.png", BundleArtwork::icon(76) },
        { "icon@2x.png", BundleArtwork::icon(152) },
        { "icon~iphone.png", BundleArtwork::icon(120) },
        { "about_story.png", SetupArtwork::storyBadge(1) }, { "about_story@2x.png", SetupArtwork::storyBadge(2) },
        { "about_pursuit.png", SetupArtwork::pursuitBadge(1) }, { "about_pursuit@2x.png", SetupArtwork::pursuitBadge(2) },
        { "about_quality.png", SetupArtwork::qualityBadge(1) }, { "about_quality@2x.png", SetupArtwork::qualityBadge(2) },
        { "about_contact.png", SetupArtwork::contactBadge(1) }, { "about_contact@2x.png", SetupArtwork::contactBadge(2) },
        { "backbt.png", BundleArtwork::backButton(1, false) },
        { "backbt@2x.png", BundleArtwork::backButton(2, false) },
        { "backbt_down.png", BundleArtwork::backButton(1, true) },
        { "backbt_down@2x.png", BundleArtwork::backButton(2, true) },
        { "bt_back_up.png", BundleArtwork::tryOnBackButton(1) },
        { "bt_back_up@2x.png", BundleArtwork::tryOnBackButton(2) },
        { "bt_share_up.png", BundleArtwork::shareButton(1) },
        { "bt_share_up@2x.png", BundleArtwork::shareButton(2) },
        { "yuanCha.png", BundleArtwork::closeMark(1) },
        { "yuanCha@2x.png", BundleArtwork::closeMark(2) },
        { "guide_01.png", StartArtwork::guidePage(1, 1) },
        { "guide_01@2x.png", StartArtwork::guidePage(1, 2) },
        { "guide_02.png", StartArtwork::guidePage(2, 1) },
        { "guide_02@2x.png", StartArtwork::guidePage(2, 2) },
        { "guide_03.png", StartArtwork::guidePage(3, 1) },
        { "guide_03@2x.png", StartArtwork::guidePage(3, 2) },
        { "guide_04.png", StartArtwork::guidePage(4, 1) },
        { "guide_04@2x.png", StartArtwork::guidePage(4, 2) },
        { "circle.png", StartArtwork::spinnerCircle(1) },
        { "circle@2x.png", StartArtwork::spinnerCircle(2) },
        { "btn_login.png", StartArtwork::finalButton(1) },
        { "btn_login@2x.png", StartArtwork::finalButton(2) },
        { "home_background.png", StartArtwork::homeBackground(1) },
        { "home_background@2x.png", StartArtwork::homeBackground(2) },
        { "home_tryon.png", StartArtwork::tryOnButton(1, false) },
        { "home_tryon@2x.png", StartArtwork::tryOnButton(2, false) },
        { "home_tryon_down.png", StartArtwork::tryOnButton(1, true) },
        { "home_tryon_down@2x.png", StartArtwork::tryOnButton(2, true) },
    };
    // A failed write is reported with its message and counted, and the loop goes on, so one bad
    // file does not stop the others.
    for (const Item& item : items) {
        std::string error;
        switch (PictureFile::writePng(item.image, folder / item.name, error)) {
        case PictureFile::Outcome::Written:
            ++totals.written;
            break;
        case PictureFile::Outcome::Unchanged:
            ++totals.unchanged;
            break;
        case PictureFile::Outcome::Failed:
            ++totals.failed;
            std::cerr << "tingxi-picture-generator: " << error << "\n";
            break;
        }
    }
}

} // namespace

// Draws the sample shop's pictures and the bundle's pictures. The output depends only on the
// inputs (and the installed font for the few texts), so running it again rewrites nothing.
int main(int argc, char** argv)
{
    std::string shop;
    std::string bundle;
    bool verbose = false;
    // A flag given twice keeps its last value. --shop or --bundle as the last argument, with no
    // folder after it, falls through to the usage branch, as does any unknown argument.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--shop" && i + 1 < argc) {
            shop = argv[++i];
        } else if (argument == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (argument == "--verbose") {
            verbose = true;
        } else {
            usage();
            return 2;
        }
    }
    // At least one target is needed, so --verbose alone is a usage error.
    if (shop.empty() && bundle.empty()) {
        usage();
        return 2;
    }

    // Pictures only: no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform variable is set, so the offscreen choice takes effect, and before
    // any drawing; a caller's own QT_QPA_PLATFORM is left as it is.
    QGuiApplication application(argc, argv);

    Totals totals;
    if (!bundle.empty())
        writeBundle(bundle, totals);
    if (!shop.empty()) {
        const ShopPictures::Summary summary = ShopPictures(shop).generate();
        totals.written += summary.written;
        totals.unchanged += summary.unchanged;
        totals.failed += static_cast<int>(summary.errors.size());
        for (const std::string& error : summary.errors)
            std::cerr << "tingxi-picture-generator: " << error << "\n";
        // The attachment lines go to standard output only with --verbose, before the totals line.
        if (verbose) {
            for (const std::string& line : summary.attachments)
                std::cout << line << "\n";
        }
    }
    std::cout << "pictures: " << totals.written << " written, " << totals.unchanged << " unchanged";
    if (totals.failed > 0)
        std::cout << ", " << totals.failed << " failed";
    std::cout << "\n";
    // Usage errors return 2 above; otherwise the status says only whether any picture failed, so
    // unchanged files still count as success.
    return totals.failed == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
