/*
 * Fills in a request step by step through a Builder and turns a finished request into one line of
 * readable text. Each builder method changes the request held inside the builder and returns the
 * builder, so calls can be chained until Build copies the result out.
 */
#include "platform/ads/AdRequest.h"

#include <cassert>
#include <cstdio>

namespace pb {

// Comparing with a default request covers every member through the defaulted operator==, so a
// member added later is included without a change here.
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
    // These checks vanish when NDEBUG is defined, so the caller must pass a valid month and day.
    assert(birthday.month >= 1 && birthday.month <= 12 && "birthday month out of range");
    assert(birthday.day >= 1 && birthday.day <= 31 && "birthday day out of range");
    request_.birthday_ = birthday;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::TagForChildDirectedTreatment(bool childDirected) {
    // False is stored as No, which still counts as a setting: the request is then no longer empty
    // and is described as "child-directed no".
    request_.childDirected_ = childDirected ? ChildDirected::Yes : ChildDirected::No;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string_view key, std::string_view value) {
    // Replaces the value of a key already present, where a plain insert would keep the first one.
    request_.extras_.insert_or_assign(std::string(key), std::string(value));
    return *this;
}

std::string Describe(const AdRequest& request) {
    std::string out;
    // Puts the separator before every part but the first, so the result never starts or ends with
    // "; ".
    auto part = [&out](std::string_view text) {
        if (!out.empty()) {
            out += "; ";
        }
        out += text;
    };
    // Joins the items with commas: "game" and "puzzle" become "game, puzzle".
    auto list = [](const std::vector<std::string>& items) {
        std::string joined;
        for (const std::string& item : items) {
            joined += (joined.empty() ? "" : ", ") + item;
        }
        return joined;
    };
    if (!request.TestDevices().empty()) {
        part("test devices " + list(request.TestDevices()));
    }
    if (!request.Keywords().empty()) {
        part("keyword " + list(request.Keywords()));
    }
    if (request.UserGender() != Gender::Unknown) {
        part(request.UserGender() == Gender::Male ? "gender male" : "gender female");
    }
    if (const auto& birthday = request.Birthday()) {
        char text[24];
        // Pads with zeros, so year 1985, month 1, day 1 gives "1985-01-01"; snprintf cuts off
        // whatever does not fit the buffer.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", birthday->year, birthday->month,
                      birthday->day);
        part(std::string("birthday ") + text);
    }
    if (request.ChildDirectedTreatment() != ChildDirected::Unset) {
        part(request.ChildDirectedTreatment() == ChildDirected::Yes ? "child-directed yes"
                                                                    : "child-directed no");
    }
    for (const auto& [key, value] : request.Extras()) {
        part("extra " + key + "=" + value);
    }
    return out;
}

}  // namespace pb
