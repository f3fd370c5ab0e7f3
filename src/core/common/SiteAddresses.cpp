#include "core/common/SiteAddresses.h"

#include <utility>

namespace {
SiteAddresses& current()
{
    static SiteAddresses addresses;
    return addresses;
}
} // namespace

const SiteAddresses& siteAddresses() { return current(); }

SiteAddresses setSiteAddresses(const SiteAddresses& addresses) { return std::exchange(current(), addresses); }
