/*
 * Maps each share target to its fixed description: the network that carries it, a lowercase
 * hyphenated identifier and its display name. The three WeChat targets share ShareNetwork::WeChat
 * and differ only in identifier and name. Every other target maps to the network of the same name.
 */
#include "platform/packages/ShareTargetInfo.h"

ShareTargetInfo ShareTargetInfo::of(ShareTarget target)
{
    // The switch covers every ShareTarget enumerator and returns from each case, so control leaves
    // it only for a value outside the enumeration.
    switch (target) {
    case ShareTarget::WeChatSession:
        return {target, ShareNetwork::WeChat, "wechat-session", "微信好友"};
    case ShareTarget::WeChatTimeline:
        return {target, ShareNetwork::WeChat, "wechat-timeline", "微信朋友圈"};
    case ShareTarget::WeChatFavorites:
        return {target, ShareNetwork::WeChat, "wechat-favorites", "微信收藏"};
    case ShareTarget::QZone:
        return {target, ShareNetwork::QZone, "qzone", "QQ空间"};
    case ShareTarget::SinaWeibo:
        return {target, ShareNetwork::SinaWeibo, "sina-weibo", "新浪微博"};
    case ShareTarget::TencentWeibo:
        return {target, ShareNetwork::TencentWeibo, "tencent-weibo", "腾讯微博"};
    case ShareTarget::Renren:
        return {target, ShareNetwork::Renren, "renren", "人人网"};
    case ShareTarget::QQ:
        return {target, ShareNetwork::QQ, "qq", "QQ"};
    case ShareTarget::Facebook:
        return {target, ShareNetwork::Facebook, "facebook", "Facebook"};
    case ShareTarget::Twitter:
        return {target, ShareNetwork::Twitter, "twitter", "Twitter"};
    case ShareTarget::NetEaseWeibo:
        return {target, ShareNetwork::NetEaseWeibo, "netease-weibo", "网易微博"};
    case ShareTarget::SohuWeibo:
        return {target, ShareNetwork::SohuWeibo, "sohu-weibo", "搜狐微博"};
    case ShareTarget::Douban:
        return {target, ShareNetwork::Douban, "douban", "豆瓣"};
    case ShareTarget::KaiXin:
        return {target, ShareNetwork::KaiXin, "kaixin", "开心网"};
    case ShareTarget::Instapaper:
        return {target, ShareNetwork::Instapaper, "instapaper", "Instapaper"};
    case ShareTarget::YouDaoNote:
        return {target, ShareNetwork::YouDaoNote, "youdao-note", "有道云笔记"};
    case ShareTarget::SohuKan:
        return {target, ShareNetwork::SohuKan, "sohu-kan", "搜狐随身看"};
    case ShareTarget::Pocket:
        return {target, ShareNetwork::Pocket, "pocket", "Pocket"};
    case ShareTarget::Evernote:
        return {target, ShareNetwork::Evernote, "evernote", "Evernote"};
    case ShareTarget::LinkedIn:
        return {target, ShareNetwork::LinkedIn, "linkedin", "LinkedIn"};
    }
    // For such a value the record keeps the given target but reports the WeChat network, the
    // identifier "unknown" and "?" as its name, so callers always get a filled-in record.
    return {target, ShareNetwork::WeChat, "unknown", "?"};
}
