/*
 * Turns the two names a user gives into an RvMethod and carries that choice into the column
 * labels. The parsed method yields a tag, and the tag replaces the programs' own one in a finished
 * head. A null peak_factor stands for the programs' own evaluation throughout, and in that case
 * the head comes back unchanged.
 */
#include "sweep/rv_method.h"

#include <array>
#include <utility>

namespace tremo {
namespace {

constexpr std::string_view kProgramsTag = "V76(useDK80eq2)";

// The label tag of each method of the any-spectrum engine.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTags = {{
    {"vanmarcke", kProgramsTag},
    {"clh", "CLH56"},
    {"davenport", "D64"},
    {"dk85", "DK85"},
    {"toro-mcguire", "TM87"},
}};

}  // namespace

RvMethod rv_method(std::string_view peak_factor, std::string_view integration) {
  RvMethod m;
  if (integration == "accurate") {
    m.integration = RvIntegration::accurate;
  } else if (!integration.empty() && integration != "specified") {
    throw rvt::ArgumentError("unknown integration '" + std::string(integration) +
                             "' (known: specified, accurate)");
  }
  const std::string_view name = peak_factor.empty() ? "vanmarcke" : peak_factor;
  // Looked up even when the result is then dropped, as for vanmarcke with the specified
  // integration. The pointer kept below refers to the object returned here, not to a copy.
  const rvt::PeakFactorMethod& method = rvt::peak_factor_method(name);
  // The programs' own evaluation is Vanmarcke's: with the specified integration it stays theirs.
  if (method.name() != "vanmarcke" || m.integration == RvIntegration::accurate) {
    m.peak_factor = &method;
  }
  return m;
}

std::string_view name_of(RvIntegration integration) {
  return integration == RvIntegration::accurate ? "accurate" : "specified";
}

std::string rv_method_tag(const RvMethod& method) {
  std::string tag(kProgramsTag);
  if (method.peak_factor != nullptr) {
    for (const auto& [name, t] : kTags) {
      if (name == method.peak_factor->name()) tag = t;
    }
  }
  if (method.integration == RvIntegration::accurate) tag += "_accurate";
  return tag;
}

std::string with_method_labels(const std::string& head, const RvMethod& method) {
  const std::string tag = rv_method_tag(method);
  if (tag == kProgramsTag) return head;
  // Negative for a shorter tag: CLH56 gives 5 - 15 = -10, so a label with 1 blank before it gets
  // 11. The accurate Vanmarcke tag gives 24 - 15 = 9.
  const long grow = static_cast<long>(tag.size()) - static_cast<long>(kProgramsTag.size());
  std::string out;
  std::size_t pos = 0;
  while (pos < head.size()) {
    // The next label with its blanks before it.
    std::size_t start = head.find_first_not_of(' ', pos);
    if (start == std::string::npos) {
      out.append(head, pos, std::string::npos);
      break;
    }
    std::size_t end = head.find(' ', start);
    if (end == std::string::npos) end = head.size();
    std::string label = head.substr(start, end - start);
    long blanks = static_cast<long>(start - pos);
    bool named = false;
    // The search resumes after the inserted tag, because the accurate Vanmarcke tag itself
    // contains the text sought and would otherwise be found again without end.
    for (std::size_t at = label.find(kProgramsTag); at != std::string::npos;
         at = label.find(kProgramsTag, at + tag.size())) {
      label.replace(at, kProgramsTag.size(), tag);
      blanks -= grow;
      named = true;
    }
    // With a growth of 9, 1 blank would become -8, which the cast below would turn into a huge
    // count.
    if (named && blanks < 1) blanks = 1;
    out.append(static_cast<std::size_t>(blanks), ' ');
    out += label;
    pos = end;
  }
  return out;
}

}  // namespace tremo
