#pragma once

#include <memory>

#include "platform/foundation/Json.h"

// An order record. Its values are kept exactly as the dictionary held them (null when missing).
class GetItem {
public:
    static std::shared_ptr<GetItem> create() { return std::make_shared<GetItem>(); }

    // Sname "ship_name", Snum "order_id", Sdate "createtime", Ssum "total_amount", Sstate "status".
    static std::shared_ptr<GetItem> getItemFromDic(const Json& dic);

    [[nodiscard]] const Json& Sname() const { return m_Sname; }
    void setSname(Json value) { m_Sname = std::move(value); }
    [[nodiscard]] const Json& Snum() const { return m_Snum; }
    void setSnum(Json value) { m_Snum = std::move(value); }
    [[nodiscard]] const Json& Sdate() const { return m_Sdate; }
    void setSdate(Json value) { m_Sdate = std::move(value); }
    [[nodiscard]] const Json& Ssum() const { return m_Ssum; }
    void setSsum(Json value) { m_Ssum = std::move(value); }
    [[nodiscard]] const Json& Sstate() const { return m_Sstate; }
    void setSstate(Json value) { m_Sstate = std::move(value); }

private:
    Json m_Sname;
    Json m_Snum;
    Json m_Sdate;
    Json m_Ssum;
    Json m_Sstate;
};
