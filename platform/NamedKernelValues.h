#pragma once

// Named kernel values in the shape the sampling code asks for them ("hw.perflevel0.logicalcpu",
// "machdep.cpu.brand_string", ...): each answer is the value's bytes as a sysctl-style call
// would return them, so the sampling code keeps one set of byte rules for every source. On
// Linux the few names the monitor uses are answered from /proc and /sys under a root folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

class NamedKernelValues {
public:
    virtual ~NamedKernelValues() = default;
    // The value's bytes; absent when the name is unknown or its source unreadable.
    virtual std::optional<std::string> read(std::string_view name) = 0;
};

// Answers, from the Linux sources:
//   "hw.perflevel0.logicalcpu", "hw.perflevel1.logicalcpu": 32-bit counts of the performance
//       and efficiency cores of a hybrid processor; absent on other processors
//   "machdep.cpu.brand_string": the processor's name from /proc/cpuinfo ("model name", else
//       "Model" or "Hardware", else the device-tree model), zero-terminated
//   "kern.memorystatus_vm_pressure_level": 32-bit level 1, 2 or 4 from the pressure stall
//       figures of /proc/pressure/memory; absent without them
//   "hw.memsize": 64-bit MemTotal in bytes
class LinuxNamedKernelValues : public NamedKernelValues {
public:
    explicit LinuxNamedKernelValues(std::filesystem::path root = "/");
    std::optional<std::string> read(std::string_view name) override;

private:
    std::filesystem::path root_;
};

// The processor's name from the text of /proc/cpuinfo; absent when it names none.
std::optional<std::string> cpuBrandFromCpuinfo(std::string_view cpuinfo);

// Memory pressure from /proc/pressure/memory: 4 when "full avg10" is at least 10, 2 when
// "some avg10" is at least 10, else 1; absent when the text holds neither line.
std::optional<int> pressureLevelFromPSI(std::string_view text);

} // namespace vellicor
