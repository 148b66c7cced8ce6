#include "cartridge/input_movie.h"

#include <charconv>
#include <cstdio>
#include <span>
#include <sstream>

#include "cartridge/cartridge.h"
#include "cartridge/file_io.h"
#include "cartridge/machine_state_file.h"
#include "machine/machine.h"
#include "machine/machine_run.h"

namespace {

constexpr std::string_view kMagic = "zorbel-movie";
constexpr int kVersion = 2;
// The header lines in their order; version 1 has no "ports".
constexpr std::string_view kHeaderKeys[] = {kMagic,  "cartridge", "model",
                                            "ports", "start",     "frames"};
constexpr std::string_view kVersion1HeaderKeys[] = {kMagic, "cartridge", "model", "start",
                                                    "frames"};
constexpr std::string_view kTrigger = "Trigger";
constexpr std::string_view kFire = "Fire";
constexpr std::string_view kOffScreen = "off";
// The knob where a frame line leaves the Arkanoid field out (InputFrame's rest position).
constexpr uint8_t kKnobAtRest = InputFrame{}.ArkanoidPosition;
// In the joypad byte's bit order (Machine::Pad1State).
constexpr std::string_view kButtonNames[8] = {"A",  "B",    "Select", "Start",
                                              "Up", "Down", "Left",   "Right"};
constexpr size_t kMovieFileLimit = 256u << 20;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t group = b0 << 16 | b1 << 8 | b2;
        text += kBase64[group >> 18 & 63];
        text += kBase64[group >> 12 & 63];
        text += i + 1 < bytes.size() ? kBase64[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? kBase64[group & 63] : '=';
    }
    return text;
}

bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes) {
    if (text.size() % 4 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            uint32_t value = 0;
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
            } else {
                const char* at = std::char_traits<char>::find(kBase64, 64, c);
                if (at == nullptr || pad > 0) return false;
                value = static_cast<uint32_t>(at - kBase64);
            }
            group = group << 6 | value;
        }
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (pad < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
        if (pad < 1) bytes.push_back(static_cast<uint8_t>(group));
    }
    return true;
}

std::string Buttons(uint8_t pad) {
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(pad >> bit & 1)) continue;
        if (!text.empty()) text += '+';
        text += kButtonNames[bit];
    }
    return text;
}

[[noreturn]] void Fail(size_t line, const std::string& what) {
    throw MovieError("Movie line " + std::to_string(line) + ": " + what);
}

uint8_t ParseButtons(std::string_view text, size_t line) {
    uint8_t pad = 0;
    while (!text.empty()) {
        const size_t plus = text.find('+');
        const std::string_view name = text.substr(0, plus);
        int bit = 0;
        while (bit < 8 && kButtonNames[bit] != name) ++bit;
        if (bit == 8) Fail(line, "unknown button \"" + std::string(name) + "\"");
        pad |= static_cast<uint8_t>(1 << bit);
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    return pad;
}

// A whole decimal number from 0 to `limit`, or -1.
int ParseNumber(std::string_view text, int limit) {
    int value = 0;
    const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || at != text.data() + text.size() || value < 0 ||
        value > limit) {
        return -1;
    }
    return value;
}

// What follows '+' at the end of a device's field: nothing, or the one button it may name.
bool SplitButton(std::string_view& text, std::string_view button, size_t line) {
    const size_t plus = text.find('+');
    if (plus == std::string_view::npos) return false;
    if (text.substr(plus + 1) != button) {
        Fail(line, "expected \"" + std::string(button) + "\" after '+'");
    }
    text = text.substr(0, plus);
    return true;
}

// "XxY", "off", each with an optional "+Trigger".
void ParseZapper(std::string_view text, InputFrame& input, size_t line) {
    input.ZapperTrigger = SplitButton(text, kTrigger, line);
    if (text == kOffScreen) return;
    const size_t x = text.find('x');
    const int aimX = x == std::string_view::npos ? -1 : ParseNumber(text.substr(0, x), 255);
    const int aimY = x == std::string_view::npos ? -1 : ParseNumber(text.substr(x + 1), 239);
    if (aimX < 0 || aimY < 0) Fail(line, "the Zapper's aim is not XxY within 255x239 or off");
    input.ZapperX = static_cast<int16_t>(aimX);
    input.ZapperY = static_cast<int16_t>(aimY);
}

// "POS" (0-255) with an optional "+Fire".
void ParseArkanoid(std::string_view text, InputFrame& input, size_t line) {
    input.ArkanoidFire = SplitButton(text, kFire, line);
    const int position = ParseNumber(text, 255);
    if (position < 0) Fail(line, "the Arkanoid knob is not a position 0-255");
    input.ArkanoidPosition = static_cast<uint8_t>(position);
}

// `version` 1 knows joypads 1 and 2 and the reset only.
MovieFrame ParseFrame(std::string_view text, size_t line, int version) {
    MovieFrame frame;
    InputFrame& input = frame.Input;
    if (text == "-") return frame;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view field = text.substr(0, space);
        const size_t equals = field.find('=');
        const std::string_view name = field.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        const bool padField = name.size() == 4 && name.starts_with("pad") && name[3] >= '1' &&
                              name[3] <= (version >= 2 ? '4' : '2');
        if (padField && equals != std::string_view::npos) {
            input.Pads[name[3] - '1'] = ParseButtons(value, line);
        } else if (version >= 2 && name == "zapper" && equals != std::string_view::npos) {
            ParseZapper(value, input, line);
        } else if (version >= 2 && name == "arkanoid" && equals != std::string_view::npos) {
            ParseArkanoid(value, input, line);
        } else if (field == "reset") {
            frame.Reset = true;
        } else if (!field.empty()) {
            Fail(line, "unknown field \"" + std::string(field) + "\"");
        }
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return frame;
}

// A frame's fields, those of devices at rest left out.
std::string FrameText(const MovieFrame& frame) {
    const InputFrame& input = frame.Input;
    std::string line;
    const auto add = [&line](const std::string& field) {
        if (!line.empty()) line += ' ';
        line += field;
    };
    for (int pad = 0; pad < 4; ++pad) {
        if (input.Pads[pad] != 0) {
            add("pad" + std::to_string(pad + 1) + "=" + Buttons(input.Pads[pad]));
        }
    }
    const bool aimed = input.ZapperX != kAimOffScreen && input.ZapperY != kAimOffScreen;
    if (aimed || input.ZapperTrigger) {
        std::string zapper = "zapper=";
        zapper += aimed ? std::to_string(input.ZapperX) + "x" + std::to_string(input.ZapperY)
                        : std::string(kOffScreen);
        if (input.ZapperTrigger) zapper += "+" + std::string(kTrigger);
        add(zapper);
    }
    if (input.ArkanoidPosition != kKnobAtRest || input.ArkanoidFire) {
        add("arkanoid=" + std::to_string(input.ArkanoidPosition) +
            (input.ArkanoidFire ? "+" + std::string(kFire) : std::string()));
    }
    if (frame.Reset) add("reset");
    return line.empty() ? std::string("-") : line;
}

std::string PortsText(const InputSetup& devices) {
    return std::string("port1=") + PortDeviceName(devices.Ports[0]) +
           " port2=" + PortDeviceName(devices.Ports[1]) +
           " four-players=" + FourPlayerAdapterName(devices.Adapter);
}

// "port1=D port2=D four-players=A", in that order.
void ParsePorts(std::string_view text, InputSetup& devices, size_t line) {
    static constexpr std::string_view kNames[] = {"port1=", "port2=", "four-players="};
    for (int item = 0; item < 3; ++item) {
        const size_t space = text.find(' ');
        const std::string_view field = text.substr(0, space);
        if (!field.starts_with(kNames[item])) {
            Fail(line, "expected \"" + std::string(kNames[item]) + "\" in the ports");
        }
        const std::string_view value = field.substr(kNames[item].size());
        if (item < 2 ? !ParsePortDevice(value, devices.Ports[item])
                     : !ParseFourPlayerAdapter(value, devices.Adapter)) {
            Fail(line, "unknown " + std::string(item < 2 ? "device" : "four-player adapter") +
                           " \"" + std::string(value) + "\"");
        }
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (item < 2 && text.empty()) Fail(line, "the ports line is incomplete");
    }
    if (!text.empty()) Fail(line, "more than the two ports and the four-player adapter");
}

// How a device is named to the user.
const char* DeviceWords(PortDevice device) {
    switch (device) {
        case PortDevice::Zapper: return "a Zapper";
        case PortDevice::Arkanoid: return "an Arkanoid controller";
        default: return "a joypad";
    }
}

const char* AdapterWords(FourPlayerAdapter adapter) {
    switch (adapter) {
        case FourPlayerAdapter::FourScore: return "an NES Four Score";
        case FourPlayerAdapter::Famicom: return "the Famicom expansion port";
        default: return "no adapter";
    }
}

std::string IdentityText(uint64_t identity) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(identity));
    return text;
}

}  // namespace

std::string MovieText(const InputMovie& movie) {
    std::string text;
    text += std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    text += "cartridge " + IdentityText(movie.Cartridge) + "\n";
    text += std::string("model ") + MachineModelName(movie.Model) + "\n";
    text += "ports " + PortsText(movie.Devices) + "\n";
    text += movie.StartState.empty() ? std::string("start power-on\n")
                                     : "start state " + Base64(movie.StartState) + "\n";
    text += "frames " + std::to_string(movie.Frames.size()) + "\n";
    for (const MovieFrame& frame : movie.Frames) text += FrameText(frame) + "\n";
    return text;
}

InputMovie ParseMovie(std::string_view text) {
    InputMovie movie;
    size_t lineNumber = 0;
    size_t expected = 0;
    int version = kVersion;
    std::span<const std::string_view> keys = kHeaderKeys;
    size_t headerItems = 0;  // the header lines read, in the order of `keys`
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (headerItems == keys.size()) {
            if (movie.Frames.size() == expected) Fail(lineNumber, "more frames than announced");
            movie.Frames.push_back(ParseFrame(line, lineNumber, version));
            continue;
        }
        const size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key != keys[headerItems]) {
            if (headerItems == 0) throw MovieError("Not a Zorbel movie");
            Fail(lineNumber, "expected \"" + std::string(keys[headerItems]) + "\"");
        }
        const std::string_view item = keys[headerItems++];
        if (item == kMagic) {
            if (value == "1") {
                version = 1;
                keys = kVersion1HeaderKeys;
            } else if (value != std::to_string(kVersion)) {
                throw MovieError("Movie format version " + std::string(value) +
                                 " is not supported");
            }
        } else if (item == "cartridge") {
            const auto [at, ec] =
                std::from_chars(value.data(), value.data() + value.size(), movie.Cartridge, 16);
            if (value.size() != 16 || ec != std::errc() || at != value.data() + value.size()) {
                Fail(lineNumber, "the cartridge is not 16 hex digits");
            }
        } else if (item == "model") {
            if (!ParseMachineModelKind(value, movie.Model)) {
                Fail(lineNumber, "the model is not bands or console");
            }
        } else if (item == "ports") {
            ParsePorts(value, movie.Devices, lineNumber);
        } else if (item == "start") {
            if (value != "power-on" &&
                (!value.starts_with("state ") || !FromBase64(value.substr(6), movie.StartState) ||
                 movie.StartState.empty())) {
                Fail(lineNumber, "the start is not power-on or a state in base64");
            }
        } else {
            const auto [at, ec] =
                std::from_chars(value.data(), value.data() + value.size(), expected);
            if (value.empty() || ec != std::errc() || at != value.data() + value.size()) {
                Fail(lineNumber, "the frame count is not a number");
            }
            movie.Frames.reserve(std::min<size_t>(expected, 1u << 24));
        }
    }
    if (headerItems < keys.size())
        throw MovieError("Movie file is truncated (its header is incomplete)");
    if (movie.Frames.size() != expected) {
        throw MovieError("Movie file is truncated: " + std::to_string(movie.Frames.size()) +
                         " of " + std::to_string(expected) + " frames");
    }
    return movie;
}

void WriteMovieFile(const std::filesystem::path& path, const InputMovie& movie) {
    const std::string text = MovieText(movie);
    ReplaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

InputMovie ReadMovieFile(const std::filesystem::path& path) {
    InputFile file(path);
    std::string text(kMovieFileLimit + 1, '\0');
    text.resize(file.Read(text.data(), text.size()));
    if (text.size() > kMovieFileLimit) throw MovieError("Movie file is too large");
    try {
        return ParseMovie(text);
    } catch (const MovieError& error) {
        throw MovieError(path.filename().string() + ": " + error.what());
    }
}

std::string MovieMismatch(const InputMovie& movie, const Machine& machine) {
    if (movie.Cartridge != ImageIdentity(machine)) {
        return "Movie is for another cartridge (" + IdentityText(movie.Cartridge) +
               ", this one is " + IdentityText(ImageIdentity(machine)) + ")";
    }
    if (movie.Model != RunningModel(machine)) {
        const auto name = [](MachineModelKind kind) {
            return kind == MachineModelKind::Console ? "the console model" : "the band model";
        };
        return std::string("Movie was recorded in ") + name(movie.Model) + "; the game runs in " +
               name(RunningModel(machine));
    }
    // The game reads the ports as they are set up: another device there would read the
    // recorded input differently, or not at all.
    std::string differences;
    const auto differ = [&differences](const std::string& what) {
        differences += (differences.empty() ? "" : "; ") + what;
    };
    for (int port = 0; port < 2; ++port) {
        const PortDevice recorded = movie.Devices.Ports[port];
        const PortDevice now = machine.Devices.Ports[port];
        if (recorded != now) {
            differ(std::string(DeviceWords(recorded)) + " in port " + std::to_string(port + 1) +
                   " (it holds " + DeviceWords(now) + ")");
        }
    }
    if (movie.Devices.Adapter != machine.Devices.Adapter) {
        differ(std::string(AdapterWords(movie.Devices.Adapter)) + " for players 3 and 4 (" +
               AdapterWords(machine.Devices.Adapter) + " is set up)");
    }
    if (!differences.empty()) {
        return "Movie was recorded with " + differences +
               ": set the controllers up as recorded to play it";
    }
    return {};
}

void MovieRecorder::Start(const Machine& machine, std::vector<uint8_t> startState) {
    movie_ = {};
    movie_.Cartridge = ImageIdentity(machine);
    movie_.Model = RunningModel(machine);
    movie_.Devices = machine.Devices;
    movie_.StartState = std::move(startState);
    resetPressed_ = false;
    recording_ = true;
}

void MovieRecorder::EndOfPump(const Machine& machine) {
    if (!recording_) return;
    // Joypads 1 and 2 as the band model reads them: after a reset in the pump, none.
    MovieFrame frame{machine.Input, resetPressed_};
    frame.Input.Pads[0] = machine.Pad1State;
    frame.Input.Pads[1] = machine.Pad2State;
    movie_.Frames.push_back(frame);
    resetPressed_ = false;
}

InputMovie MovieRecorder::Finish() {
    recording_ = false;
    return std::move(movie_);
}

void MoviePlayer::Start(Machine& machine, InputMovie movie) {
    if (const std::string why = MovieMismatch(movie, machine); !why.empty()) throw MovieError(why);
    if (!movie.StartState.empty()) {
        const StateLoadResult loaded = LoadMachineState(machine, movie.StartState);
        if (!loaded) throw MovieError("Movie's start state: " + loaded.reason);
    }
    movie_ = std::move(movie);
    next_ = 0;
    playing_ = true;
}

bool MoviePlayer::EndOfPump(Machine& machine) {
    if (!playing_) return false;
    if (next_ >= movie_.Frames.size()) {
        playing_ = false;
        return false;
    }
    const MovieFrame& frame = movie_.Frames[next_++];
    // The reset first: the band model's reset clears the joypads, as it did when recorded.
    if (frame.Reset) PressResetInRun(machine);
    // The controller ports read the frame's input from here; the band model's plain joypads
    // from Pad1State and Pad2State.
    machine.Input = frame.Input;
    machine.Pad1State = frame.Input.Pads[0];
    machine.Pad2State = frame.Input.Pads[1];
    return true;
}
