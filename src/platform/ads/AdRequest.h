#pragma once
// What the game tells the advert network about one advert it asks for. A
// request is a plain value made by its Builder; a default request carries
// nothing at all (no test device, keyword, gender, birthday, child flag or extra).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

enum class Gender { Unknown, Male, Female };

// Whether the advert is to be treated as aimed at a child; Unset leaves it to the network.
enum class ChildDirected { Unset, Yes, No };

struct Date {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    friend bool operator==(const Date&, const Date&) = default;
};

class AdRequest {
  public:
    class Builder;

    AdRequest() = default;

    // In the order they were added, repeats kept.
    const std::vector<std::string>& TestDevices() const { return testDevices_; }
    const std::vector<std::string>& Keywords() const { return keywords_; }
    Gender UserGender() const { return gender_; }
    const std::optional<Date>& Birthday() const { return birthday_; }
    ChildDirected ChildDirectedTreatment() const { return childDirected_; }
    // Sorted by key; a key added twice keeps its last value.
    const std::map<std::string, std::string, std::less<>>& Extras() const { return extras_; }

    bool IsEmpty() const;

    friend bool operator==(const AdRequest&, const AdRequest&) = default;

  private:
    std::vector<std::string> testDevices_;
    std::vector<std::string> keywords_;
    Gender gender_ = Gender::Unknown;
    std::optional<Date> birthday_;
    ChildDirected childDirected_ = ChildDirected::Unset;
    std::map<std::string, std::string, std::less<>> extras_;
};

// The settings in the order a builder adds them, "test devices A, B; keyword
// game; gender male; birthday 1985-01-01; child-directed no; extra k=v";
// empty for a request without settings.
std::string Describe(const AdRequest& request);

class AdRequest::Builder {
  public:
    Builder& AddTestDevice(std::string_view deviceId);
    Builder& AddKeyword(std::string_view keyword);
    Builder& SetGender(Gender gender);
    Builder& SetBirthday(Date birthday);
    Builder& TagForChildDirectedTreatment(bool childDirected);
    Builder& AddExtra(std::string_view key, std::string_view value);
    // The builder stays usable; later changes do not reach requests already built.
    AdRequest Build() const { return request_; }

  private:
    AdRequest request_;
};

}  // namespace pb
