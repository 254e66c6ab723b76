#pragma once

#include <filesystem>
#include <string>

#include "catalogue/GlassTableViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageCache.h"

// The stand-in shop's sample pictures in the source tree.
inline const std::filesystem::path kSampleShopFolder = TINGXI_SOURCE_DIR "/tools/shop_server/sample/public";

// Fills a glasses grid's lists with `frames` frames drawn from the sample thumbnails in turn, and
// puts each thumbnail into the memory cache under the address the grid asks for. Returns how many
// frames have their thumbnail cached.
inline int fillGridWithSampleFrames(GlassTableViewController& grid, int frames)
{
    constexpr int kSamplePictures = 30;
    int cached = 0;
    Json pictures = Json::array(), prices = Json::array(), models = Json::array(), ids = Json::array(),
         marketplace = Json::array(), shop = Json::array();
    for (int i = 0; i < frames; ++i) {
        const int n = i % kSamplePictures + 1;
        const std::string path = std::string("glass/quankuang_") + (n < 10 ? "0" : "") + std::to_string(n) + ".png";
        pictures.push_back(path);
        prices.push_back(std::to_string(100 + i) + ".00");
        models.push_back("TX-" + std::to_string(i));
        ids.push_back(std::to_string(1000 + i));
        marketplace.push_back("");
        shop.push_back("");
        const auto url = URL::fromString(GlassTableViewController::thumbnailAddress(path));
        if (!url)
            continue;
        if (!ImageCache::shared().memoryPicture(url->absoluteString()))
            if (auto picture = Picture::fromFile((kSampleShopFolder / path).string()))
                ImageCache::shared().storeInMemory(url->absoluteString(), *picture);
        cached += ImageCache::shared().memoryPicture(url->absoluteString()) ? 1 : 0;
    }
    grid.setImgNameArr(pictures);
    grid.setPriceArr(prices);
    grid.setXingHaoArr(models);
    grid.setGoodIdArr(ids);
    grid.setDtailUrlArr(marketplace);
    grid.setWebUrlArr(shop);
    grid.collectionView()->reloadData();
    return cached;
}
