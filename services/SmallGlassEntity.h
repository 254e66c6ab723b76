/*
 * Holds one frame-picture lookup reply as an integer success flag plus fourteen text fields. It is
 * filled by JsonModel's fromDictionary, which learns each key-to-member pairing from
 * describeFields. Corner and size values arrive and stay as strings; any number must be parsed by
 * the caller. The setters let a record be built or changed by hand without a reply.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/packages/JsonModel.h"

// The record of one frame-picture lookup reply ("get_small_glass.php"): "success" is required, every
// other field is an optional text under its own name.
class SmallGlassEntity : public JsonModel {
public:
    SmallGlassEntity() = default;

    // The record for the reply, or nothing (with the reason in `error`) when it is refused.
    static std::shared_ptr<SmallGlassEntity> create(const Json& dictionary, JsonModelError* error = nullptr)
    {
        // Decoding goes through describeFields in the .cpp. When "success" is absent the result is
        // nothing, and `error`, when given, receives the reason.
        return fromDictionary<SmallGlassEntity>(dictionary, error);
    }

    // The server's success flag as sent. This class gives no meaning to any particular value.
    [[nodiscard]] int32_t success() const { return m_success; }
    void setSuccess(int32_t success) { m_success = success; }
    // Address of the small frame picture, or empty when the reply had none.
    [[nodiscard]] const std::string& url_small_glass() const { return m_url_small_glass; }
    void setUrl_small_glass(std::string value) { m_url_small_glass = std::move(value); }
    [[nodiscard]] const std::string& glass_size() const { return m_glass_size; }
    void setGlass_size(std::string value) { m_glass_size = std::move(value); }
    // Each corner value is kept as the reply's text. An absent key reads as an empty string, not
    // as zero.
    [[nodiscard]] const std::string& upper_left_x() const { return m_upper_left_x; }
    void setUpper_left_x(std::string value) { m_upper_left_x = std::move(value); }
    [[nodiscard]] const std::string& upper_left_y() const { return m_upper_left_y; }
    void setUpper_left_y(std::string value) { m_upper_left_y = std::move(value); }
    [[nodiscard]] const std::string& lower_left_x() const { return m_lower_left_x; }
    void setLower_left_x(std::string value) { m_lower_left_x = std::move(value); }
    [[nodiscard]] const std::string& lower_left_y() const { return m_lower_left_y; }
    void setLower_left_y(std::string value) { m_lower_left_y = std::move(value); }
    [[nodiscard]] const std::string& upper_right_x() const { return m_upper_right_x; }
    void setUpper_right_x(std::string value) { m_upper_right_x = std::move(value); }
    [[nodiscard]] const std::string& upper_right_y() const { return m_upper_right_y; }
    void setUpper_right_y(std::string value) { m_upper_right_y = std::move(value); }
    [[nodiscard]] const std::string& lower_right_x() const { return m_lower_right_x; }
    void setLower_right_x(std::string value) { m_lower_right_x = std::move(value); }
    [[nodiscard]] const std::string& lower_right_y() const { return m_lower_right_y; }
    void setLower_right_y(std::string value) { m_lower_right_y = std::move(value); }
    // The "_cemian" values are decoded and kept like the other corner texts.
    [[nodiscard]] const std::string& upper_left_x_cemian() const { return m_upper_left_x_cemian; }
    void setUpper_left_x_cemian(std::string value) { m_upper_left_x_cemian = std::move(value); }
    [[nodiscard]] const std::string& upper_left_y_cemian() const { return m_upper_left_y_cemian; }
    void setUpper_left_y_cemian(std::string value) { m_upper_left_y_cemian = std::move(value); }
    [[nodiscard]] const std::string& upper_right_x_cemian() const { return m_upper_right_x_cemian; }
    void setUpper_right_x_cemian(std::string value) { m_upper_right_x_cemian = std::move(value); }
    [[nodiscard]] const std::string& upper_right_y_cemian() const { return m_upper_right_y_cemian; }
    void setUpper_right_y_cemian(std::string value) { m_upper_right_y_cemian = std::move(value); }

protected:
    // The single place that names the reply keys. A new field needs a member, an accessor pair and
    // a line here; without that line it is never filled.
    void describeFields(Fields& fields) override;

private:
    // Starts at 0 and keeps that value until a reply or setSuccess sets it.
    int32_t m_success = 0;
    // The text members start empty and are only changed by decoding or their setters.
    std::string m_url_small_glass;
    std::string m_glass_size;
    std::string m_upper_left_x;
    std::string m_upper_left_y;
    std::string m_lower_left_x;
    std::string m_lower_left_y;
    std::string m_upper_right_x;
    std::string m_upper_right_y;
    std::string m_lower_right_x;
    std::string m_lower_right_y;
    std::string m_upper_left_x_cemian;
    std::string m_upper_left_y_cemian;
    std::string m_upper_right_x_cemian;
    std::string m_upper_right_y_cemian;
};
