#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/PhotoGridViewController.h"

class ImageView;

// One star model's photographs as a wall of rows of varying size. Each photograph shows a small
// placeholder until its download arrives and fades in where it stands. A tap hands the photograph
// to the controller at index 1 of the navigation stack (a PhotoReceiver: the try-on screen) and
// goes straight back there.
class WaterFlowViewController : public PhotoGridViewController, public PhotoGridDelegate {
public:
    static constexpr int kMaxViewsPerRow = 5;
    static constexpr double kPlaceholderSide = 44;
    static constexpr const char* kPlaceholderName = "icon~iphone.png";
    static constexpr double kFadeDuration = 0.5;
    // Row heights are kMinRowHeight plus a random value modulo kRowHeightSpread: 55 to 179.
    static constexpr double kMinRowHeight = 55;
    static constexpr unsigned kRowHeightSpread = 125;

    WaterFlowViewController();
    static std::shared_ptr<WaterFlowViewController> create();

    // The star's name as the star list shows it; set before the wall is shown.
    [[nodiscard]] const std::string& manName() const { return m_manName; }
    void setManName(std::string manName) { m_manName = std::move(manName); }
    // The wall's views, one per photograph, in the reply's order.
    [[nodiscard]] const std::vector<std::shared_ptr<ImageView>>& items() const { return m_items; }

    void viewDidLoad() override;
    [[nodiscard]] bool shouldAutorotate() const override;

    // Shows the wall's own overlay, empties the wall and asks the server for the star's photographs.
    void demoAsyncDataLoading();
    // Fades `view` out, puts `picture` in, fades it in, then lays the visible rows out again.
    void animateUpdate(const std::shared_ptr<ImageView>& view, const Picture& picture);
    // Empties the wall and loads it again.
    void animateReload();

    void goToBack();
    void popview();

    int numberOfViewsInPhotoGrid(PhotoGridViewController& grid) override;
    int maximumViewsPerRowInPhotoGrid(PhotoGridViewController& grid) override;
    std::shared_ptr<View> photoGridViewAtIndex(PhotoGridViewController& grid, int index, const PhotoGridRow& row) override;
    double photoGridHeightForRow(PhotoGridViewController& grid, const PhotoGridRow& row) override;

private:
    [[nodiscard]] std::shared_ptr<WaterFlowViewController> self();
    void takeReply(const Json& reply);
    void photoArrived(const std::shared_ptr<ImageView>& view, const Picture& picture);
    void photoTapped(const std::shared_ptr<View>& view, int index);

    std::vector<std::shared_ptr<ImageView>> m_items;
    std::string m_manName;
    std::mt19937 m_random;
};
