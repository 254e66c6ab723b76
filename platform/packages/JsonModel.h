#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"

// Why a dictionary could not fill a model.
struct JsonModelError {
    enum class Kind { NotADictionary, MissingKey, BadValue };
    Kind kind = Kind::NotADictionary;
    std::string key;
    std::string description;
};

// Base of records filled from a JSON dictionary whose keys are the field names. A subclass lists its
// fields once in describeFields(); filling refuses a dictionary that is no object, lacks a required
// field (a null value counts as missing) or holds a value that cannot become the field's type.
// Conversions: a number field takes numbers, booleans (1, 0) and texts that are a number; a text
// field takes texts, numbers (shortest form) and booleans ("1", "0"). Lists and dictionaries fit
// neither. Keys the model does not list are ignored.
class JsonModel {
public:
    enum class Presence { Required, Optional };

    // The field list a subclass fills in: each call binds a key to one of the subclass's members.
    class Fields {
    public:
        void integer(const std::string& key, int32_t& field, Presence presence = Presence::Optional);
        void number(const std::string& key, double& field, Presence presence = Presence::Optional);
        void boolean(const std::string& key, bool& field, Presence presence = Presence::Optional);
        void text(const std::string& key, std::string& field, Presence presence = Presence::Optional);

    private:
        friend class JsonModel;
        enum class Type { Integer, Number, Boolean, Text };
        struct Field {
            std::string key;
            Type type;
            void* target;
            Presence presence;
        };
        std::vector<Field> m_fields;
    };

    virtual ~JsonModel() = default;

    // Makes a T (a JsonModel with a default constructor reachable from here) from the dictionary, or
    // nothing with the reason in `error` when given.
    template<typename T>
    static std::shared_ptr<T> fromDictionary(const Json& dictionary, JsonModelError* error = nullptr)
    {
        auto model = std::make_shared<T>();
        if (!model->fill(dictionary, error))
            return nullptr;
        return model;
    }

    // Fills the fields from the dictionary. Nothing changes when it is refused.
    bool fill(const Json& dictionary, JsonModelError* error = nullptr);

protected:
    JsonModel() = default;
    virtual void describeFields(Fields& fields) = 0;
};
