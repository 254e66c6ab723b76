/*
 * Checks that a JsonModel subclass is filled from a JSON dictionary by key. Sample describes its
 * fields once in describeFields, and fromDictionary or fill use that description to convert each
 * value. Only count is required. The first test traces conversions between numbers, texts and
 * booleans. The second lists refused dictionaries with the error kind and key each should report,
 * and checks that a refused fill leaves an existing model untouched.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/packages/JsonModel.h"

namespace {

// The defaults -1, false and "unset" are sentinels, so a test can tell a field that was never
// written from one that was filled.
class Sample : public JsonModel {
public:
    int32_t count = -1;
    double price = -1;
    bool flag = false;
    std::string name = "unset";
    std::string note;

protected:
    // Each call binds a JSON key to a member and picks its conversion; only count passes
    // Presence::Required, so every other key may be absent.
    void describeFields(Fields& fields) override
    {
        fields.integer("count", count, Presence::Required);
        fields.number("price", price);
        fields.boolean("flag", flag);
        fields.text("name", name);
        fields.text("note", note);
    }
};

} // namespace

TEST(JsonModel, FillsFieldsByKeyConvertingNumbersAndTexts)
{
    // Every value arrives in a type other than its field's: text for the integer and the double, 1
    // for the bool, 3.25 and true for texts; "extra" has no field and is expected to be skipped
    // without error.
    const Json dictionary = {
        { "count", "12" }, { "price", "4.5" }, { "flag", 1 }, { "name", 3.25 }, { "note", true }, { "extra", "ignored" }
    };
    JsonModelError error;
    auto model = JsonModel::fromDictionary<Sample>(dictionary, &error);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->count, 12);
    EXPECT_DOUBLE_EQ(model->price, 4.5);
    EXPECT_TRUE(model->flag);
    EXPECT_EQ(model->name, "3.25");
    // A true read into a text field is expected as "1", not "true".
    EXPECT_EQ(model->note, "1");

    auto fromNumber = JsonModel::fromDictionary<Sample>(Json { { "count", 7.9 } });
    ASSERT_TRUE(fromNumber);
    // 7.9 is expected to be cut toward zero to 7, not rounded to 8.
    EXPECT_EQ(fromNumber->count, 7);
    EXPECT_EQ(fromNumber->name, "unset"); // optional fields that are absent stay as they were
}

TEST(JsonModel, RefusesDictionariesItCannotFill)
{
    // Each case pairs a dictionary with the error kind and key expected; a null count counts as
    // missing, and 1e12, beyond the int32_t range, is a bad value rather than being clipped.
    const struct {
        const char* name;
        Json dictionary;
        JsonModelError::Kind kind;
        const char* key;
    } cases[] = {
        { "not a dictionary", Json::array({ 1 }), JsonModelError::Kind::NotADictionary, "" },
        { "required missing", Json { { "name", "x" } }, JsonModelError::Kind::MissingKey, "count" },
        { "required null", Json { { "count", nullptr } }, JsonModelError::Kind::MissingKey, "count" },
        { "text not a number", Json { { "count", "twelve" } }, JsonModelError::Kind::BadValue, "count" },
        { "out of range", Json { { "count", 1e12 } }, JsonModelError::Kind::BadValue, "count" },
        { "list for a text", Json { { "count", 1 }, { "name", Json::array() } }, JsonModelError::Kind::BadValue, "name" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonModelError error;
        EXPECT_FALSE(JsonModel::fromDictionary<Sample>(c.dictionary, &error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.key, c.key);
    }

    // A refused dictionary leaves an existing model as it was.
    Sample model;
    // count is valid but name gets an object, so fill fails; count staying -1 means the test
    // expects no field to be written unless every field converts.
    EXPECT_FALSE(model.fill(Json { { "count", 3 }, { "name", Json::object() } }));
    EXPECT_EQ(model.count, -1);
}
