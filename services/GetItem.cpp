/*
 * Builds an order record from a dictionary by copying five values as they are; a missing key, or
 * input that is no dictionary at all, leaves that value null.
 */
#include "services/GetItem.h"

namespace {

Json valueFor(const Json& dic, const char* key)
{
    if (!dic.is_object())
        return nullptr;
    const auto found = dic.find(key);
    return found == dic.end() ? Json() : *found;
}

} // namespace

std::shared_ptr<GetItem> GetItem::getItemFromDic(const Json& dic)
{
    auto item = create();
    item->setSname(valueFor(dic, "ship_name"));
    item->setSnum(valueFor(dic, "order_id"));
    item->setSdate(valueFor(dic, "createtime"));
    item->setSsum(valueFor(dic, "total_amount"));
    item->setSstate(valueFor(dic, "status"));
    return item;
}
