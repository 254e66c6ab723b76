/*
 * Maps each reply key to its member for JsonModel's decoding. Only "success" is marked required,
 * so a reply without it is refused.
 */
#include "services/SmallGlassEntity.h"

void SmallGlassEntity::describeFields(Fields& fields)
{
    fields.integer("success", m_success, Presence::Required);
    // Every other field is read as text under a key spelled exactly as its member. A key that is
    // missing leaves that member empty.
    fields.text("url_small_glass", m_url_small_glass);
    fields.text("glass_size", m_glass_size);
    fields.text("upper_left_x", m_upper_left_x);
    fields.text("upper_left_y", m_upper_left_y);
    fields.text("lower_left_x", m_lower_left_x);
    fields.text("lower_left_y", m_lower_left_y);
    fields.text("upper_right_x", m_upper_right_x);
    fields.text("upper_right_y", m_upper_right_y);
    fields.text("lower_right_x", m_lower_right_x);
    fields.text("lower_right_y", m_lower_right_y);
    fields.text("upper_left_x_cemian", m_upper_left_x_cemian);
    fields.text("upper_left_y_cemian", m_upper_left_y_cemian);
    fields.text("upper_right_x_cemian", m_upper_right_x_cemian);
    fields.text("upper_right_y_cemian", m_upper_right_y_cemian);
}
