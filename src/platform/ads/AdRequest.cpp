#include "platform/ads/AdRequest.h"

#include <cassert>

namespace pb {

bool AdRequest::IsEmpty() const { return *this == AdRequest{}; }

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string_view deviceId) {
    request_.testDevices_.emplace_back(deviceId);
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string_view keyword) {
    request_.keywords_.emplace_back(keyword);
    return *this;
}

AdRequest::Builder& AdRequest::Builder::SetGender(Gender gender) {
    request_.gender_ = gender;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::SetBirthday(Date birthday) {
    assert(birthday.month >= 1 && birthday.month <= 12 && "birthday month out of range");
    assert(birthday.day >= 1 && birthday.day <= 31 && "birthday day out of range");
    request_.birthday_ = birthday;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::TagForChildDirectedTreatment(bool childDirected) {
    request_.childDirected_ = childDirected ? ChildDirected::Yes : ChildDirected::No;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string_view key, std::string_view value) {
    request_.extras_.insert_or_assign(std::string(key), std::string(value));
    return *this;
}

}  // namespace pb
