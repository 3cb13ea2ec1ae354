// The resources linked into the program (menus, windows, forms, pictures), found by their type and number.
#pragma once

#include "framework/runtime/four_char_code.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

/// A structure that names its kind: `static constexpr FourCharCode resource_type = "WMDE"_cc;`.
template <class T>
concept AppResource = std::same_as<decltype(T::resource_type), const FourCharCode>;

namespace app_resources {

using Maker = std::function<std::shared_ptr<const void>()>;

std::string name_of(int number);
void add(FourCharCode type, std::string_view name, const std::type_info& structure, Maker make);
const void* find(FourCharCode type, std::string_view name, const std::type_info& structure);

} // namespace app_resources

/// Replaces a resource of the same type and name.
template <AppResource T>
void register_app_resource(std::string_view name, T resource) {
    app_resources::add(T::resource_type, name, typeid(T),
                       [made = std::make_shared<const T>(std::move(resource))] { return made; });
}

template <AppResource T>
void register_app_resource(int number, T resource) {
    register_app_resource(app_resources::name_of(number), std::move(resource));
}

/// The resource is made when it is first asked for, so that hundreds of them cost nothing at start.
template <AppResource T>
void register_app_resource(int number, T (*make)()) {
    app_resources::add(T::resource_type, app_resources::name_of(number), typeid(T),
                       [make] { return std::make_shared<const T>(make()); });
}

/// None when there is no such resource. It lives as long as the program, even when replaced. Names ignore case.
template <AppResource T>
const T* RFGetAppResource(std::string_view name) {
    return static_cast<const T*>(app_resources::find(T::resource_type, name, typeid(T)));
}

template <AppResource T>
const T* RFGetAppResource(int number) {
    return RFGetAppResource<T>(app_resources::name_of(number));
}

/// The numbers of all resources of a type, in rising order.
std::vector<int> app_resource_numbers(FourCharCode type);
