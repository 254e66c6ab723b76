#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

// std::enable_shared_from_this for the root of a class family, with the conversions to the family's
// own types that members of a derived class need: `sharedFromThis<TableView>()` instead of a cast of
// `shared_from_this()` written out at each use. Builds with asserts check that the object really is
// what is asked for.
template <typename Base>
class SharedFromThis : public std::enable_shared_from_this<Base> {
public:
    // This object as a `Derived`, kept alive. Throws std::bad_weak_ptr when no shared_ptr owns it.
    template <typename Derived = Base>
    [[nodiscard]] std::shared_ptr<Derived> sharedFromThis()
    {
        return checkedCast<Derived>(this->shared_from_this());
    }
    template <typename Derived = Base>
    [[nodiscard]] std::shared_ptr<const Derived> sharedFromThis() const
    {
        return checkedCast<const Derived>(this->shared_from_this());
    }

    // This object as a `Derived`, not kept alive; empty when no shared_ptr owns it.
    template <typename Derived = Base>
    [[nodiscard]] std::weak_ptr<Derived> weakFromThis()
    {
        return checkedCast<Derived>(this->weak_from_this().lock());
    }
    template <typename Derived = Base>
    [[nodiscard]] std::weak_ptr<const Derived> weakFromThis() const
    {
        return checkedCast<const Derived>(this->weak_from_this().lock());
    }

protected:
    SharedFromThis() = default;
    SharedFromThis(const SharedFromThis&) = default;
    SharedFromThis& operator=(const SharedFromThis&) = default;
    ~SharedFromThis() = default;

private:
    template <typename Derived, typename Pointer>
    static std::shared_ptr<Derived> checkedCast(const Pointer& self)
    {
        static_assert(std::is_base_of_v<Base, std::remove_const_t<Derived>>, "not of this class family");
        if constexpr (std::is_polymorphic_v<Base>)
            assert((!self || dynamic_cast<Derived*>(self.get())) && "this object is not of the asked type");
        return std::static_pointer_cast<Derived>(self);
    }
};
