/*
 * Gives TrackingScreenState its equality, which TrackingScreen::Update uses to skip announcing
 * changes that alter nothing.
 */
#include "tracking/TrackingScreen.h"

#include <tuple>

namespace {
// A field left out of this list would not count as a change, and the view would not re-render for
// it.
auto Fields(const TrackingScreenState& s) {
    return std::tie(s.checkedInVisible, s.checkedOutVisible, s.errorVisible, s.errorPicture, s.firstName,
                    s.lastName, s.companyName, s.agentStatus, s.additionalInfo, s.firstNameVisible,
                    s.lastNameVisible, s.companyNameVisible, s.agentStatusVisible, s.additionalInfoVisible,
                    s.count, s.countVisible, s.okVisible, s.cardSNText, s.cardSNEnabled,
                    s.serialNumberLoaderVisible, s.photoVisible, s.photoLoaderVisible, s.placeholderPhoto,
                    s.photo, s.photoWidth, s.photoHeight);
}
} // namespace

bool TrackingScreenState::operator==(const TrackingScreenState& other) const {
    return Fields(*this) == Fields(other);
}
