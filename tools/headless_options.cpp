#include "tools/headless_options.h"

#include <charconv>
#include <string_view>

#include "machine/cheat_code.h"
#include "platform/file_names.h"

const char* const kHeadlessUsage =
    "usage: zorbel-headless [options] ROM\n"
    "  --frames N         emulated frames to run (default 60); a frame ends at each line-240\n"
    "                     message pump\n"
    "  --snapshot FILE    save the frame picture at the end: .bmp as the snapshot command writes\n"
    "                     it, .png as PNG\n"
    "  --input SCRIPT     joypad 1 over time: comma-separated FRAME:BUTTONS items; BUTTONS joins\n"
    "                     names from A B Select Start Up Down Left Right with '+', empty for\n"
    "                     none; each item holds from its frame until the next item\n"
    "                     (e.g. \"30:Start,32:,100:A+Right\"); Reset among the names presses\n"
    "                     the console's reset button at that frame\n"
    "  --input2 SCRIPT    joypad 2 over time, as --input\n"
    "  --port1 DEVICE     what is plugged into controller port 1: pad (the default), zapper\n"
    "                     or arkanoid\n"
    "  --port2 DEVICE     the same for controller port 2\n"
    "  --four-players     an NES Four Score in both ports: joypads 3 and 4 follow 1 and 2 on\n"
    "                     the same ports, then its signature\n"
    "  --famicom-four-players\n"
    "                     joypads 3 and 4 on the Famicom's expansion port (the second data bit\n"
    "                     of $4016 and $4017)\n"
    "  --input3 SCRIPT    joypad 3 over time, as --input\n"
    "  --input4 SCRIPT    joypad 4 over time, as --input\n"
    "  --zapper SCRIPT    the Zapper over time: FRAME:XxY items aim at a pixel (e.g.\n"
    "                     \"40:128x120\"), \"+Trigger\" pulls the trigger, nothing after the\n"
    "                     colon points away from the screen\n"
    "  --arkanoid SCRIPT  the Arkanoid controller over time: FRAME:POSITION items (0-255 across\n"
    "                     the knob's range), \"+Fire\" presses its button\n"
    "  --draw-every-frame draw and present every frame instead of one in three\n"
    "  --version          print the version and exit\n"
    "  --log              print every log line to standard output as it is added\n"
    "  --midi-log         print every MIDI short message sent, one per line: \"midi \" and 8 hex\n"
    "                     digits, status byte lowest (e.g. \"midi 00404490\")\n"
    "  --midi FILE        record the MIDI messages as a Standard MIDI File\n"
    "  --wav FILE         synthesise the sound chip's tone channels and write them as a WAV\n"
    "                     file (16-bit mono, 48,000 samples/s, one frame = 1/60.0988 s)\n"
    "  --stats            print one last line: frames=N drawn=D seconds=S fps=F\n"
    "  --trace FILE       one line per instruction: PC, opcode, A, X, Y, P, S in hex; in the\n"
    "                     console model also the processor cycle and the picture unit's\n"
    "                     line and dot\n"
    "  --model MODEL      bands (the default: the scanline-band model) or console (every\n"
    "                     processor cycle and picture dot as the console has them); without\n"
    "                     it, a state to load runs in the model it was saved in\n"
    "  --region REGION    ntsc, pal or dendy: the console the console model runs as (default:\n"
    "                     the one the cartridge asks for, NTSC for now); the band model is NTSC\n"
    "  --dump FILE        after the last frame, write the memory as a program sees it: the\n"
    "                     processor's 65,536 bytes ($2000-$5FFF as zero), then the picture\n"
    "                     unit's 16,384\n"
    "  --realtime         pace as the window does (default: as fast as possible)\n"
    "  --load-state FILE  go on from a state file once the cartridge has started, before the\n"
    "                     first frame (either model's)\n"
    "  --save-state FILE  write a state file after the last frame\n"
    "  --run-ahead N      run N frames (0-4) ahead of each drawn frame and show the last, as\n"
    "                     the window's \"Run-ahead frames\" does\n"
    "  --cheat CODE       a cheat code in effect from the start: a Game Genie code (6 or 8\n"
    "                     letters) or ADDRESS:VALUE or ADDRESS:VALUE:COMPARE in hex; repeatable\n"
    "  --record-movie FILE  record every frame's input to an input movie, from power-on or\n"
    "                     from the state --load-state loads\n"
    "  --movie FILE       play an input movie (its cartridge and model must match); without\n"
    "                     --frames the run lasts the movie's frames, without --port1, --port2\n"
    "                     or a four-player option the ports are set up as the movie's were\n"
    "ROM is an iNES image or a .zip, .7z or .gz archive holding one\n"
    "exit status: 0 ran to the end; 1 cartridge or state refused; 2 usage error; 3 file error\n";

namespace {

int64_t ParseFrames(std::string_view text) {
    int64_t frames = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), frames);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || frames < 1) {
        throw UsageError("--frames needs a whole number of at least 1, got \"" + std::string(text) +
                         "\"");
    }
    return frames;
}

bool HasExtension(const std::filesystem::path& path, std::string_view ext) {
    return LowerExtension(path) == ext;
}

}  // namespace

HeadlessOptions ParseHeadlessOptions(int argc, const char* const* argv) {
    HeadlessOptions options;
    bool haveRom = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::string_view {
            // An empty value would silently turn the option off.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                throw UsageError(std::string(arg) + " needs a value");
            }
            return argv[++i];
        };
        // An input script for the joypad `arg` names.
        const auto script = [&]() {
            const std::string_view text = value();
            try {
                return InputScript::Parse(text);
            } catch (const InputScriptError& e) {
                throw UsageError(std::string(arg) + ": " + e.what());
            }
        };
        // A script of the Zapper or the Arkanoid controller.
        const auto deviceScript = [&]<class Script>(Script*) {
            const std::string_view text = value();
            try {
                return Script::Parse(text);
            } catch (const InputScriptError& e) {
                throw UsageError(std::string(arg) + ": " + e.what());
            }
        };
        if (arg == "--port1" || arg == "--port2") {
            const std::string_view name = value();
            if (!ParsePortDevice(name, options.devices.Ports[arg == "--port1" ? 0 : 1])) {
                throw UsageError(std::string(arg) + " needs pad, zapper or arkanoid, got \"" +
                                 std::string(name) + "\"");
            }
            options.devicesGiven = true;
        } else if (arg == "--four-players") {
            options.devices.Adapter = FourPlayerAdapter::FourScore;
            options.devicesGiven = true;
        } else if (arg == "--famicom-four-players") {
            options.devices.Adapter = FourPlayerAdapter::Famicom;
            options.devicesGiven = true;
        } else if (arg == "--input3") {
            options.input3 = script();
        } else if (arg == "--input4") {
            options.input4 = script();
        } else if (arg == "--zapper") {
            options.zapper = deviceScript(static_cast<ZapperScript*>(nullptr));
        } else if (arg == "--arkanoid") {
            options.arkanoid = deviceScript(static_cast<ArkanoidScript*>(nullptr));
        } else if (arg == "--frames") {
            options.frames = ParseFrames(value());
            options.framesGiven = true;
        } else if (arg == "--snapshot") {
            options.snapshot = value();
            if (!HasExtension(options.snapshot, ".bmp") &&
                !HasExtension(options.snapshot, ".png")) {
                throw UsageError("--snapshot needs a file name ending in .bmp or .png");
            }
        } else if (arg == "--input") {
            options.input = script();
        } else if (arg == "--input2") {
            options.input2 = script();
        } else if (arg == "--draw-every-frame") {
            options.drawEveryFrame = true;
        } else if (arg == "--version") {
            options.version = true;
            return options;  // nothing else is needed, not even a ROM
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--midi-log") {
            options.midiLog = true;
        } else if (arg == "--midi") {
            options.midiFile = value();
        } else if (arg == "--wav") {
            options.wavFile = value();
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--trace") {
            options.trace = value();
        } else if (arg == "--model") {
            const std::string_view name = value();
            if (!ParseMachineModelKind(name, options.model)) {
                throw UsageError("--model needs bands or console, got \"" + std::string(name) +
                                 "\"");
            }
            options.modelGiven = true;
        } else if (arg == "--region") {
            const std::string_view name = value();
            if (!ParseRegionChoice(name, options.region) || options.region == RegionChoice::Auto) {
                throw UsageError("--region needs ntsc, pal or dendy, got \"" + std::string(name) +
                                 "\"");
            }
        } else if (arg == "--dump") {
            options.dump = value();
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--load-state") {
            options.loadState = value();
        } else if (arg == "--save-state") {
            options.saveState = value();
        } else if (arg == "--run-ahead") {
            const std::string_view text = value();
            if (text.size() != 1 || text[0] < '0' || text[0] > '4') {
                throw UsageError("--run-ahead needs 0 to 4 frames, got \"" + std::string(text) +
                                 "\"");
            }
            options.runAhead = text[0] - '0';
        } else if (arg == "--cheat") {
            const std::string_view text = value();
            std::string error;
            if (!ParseCheatCode(text, error)) throw UsageError("--cheat: " + error);
            options.cheats.emplace_back(text);
        } else if (arg == "--record-movie") {
            options.recordMovie = value();
        } else if (arg == "--movie") {
            options.movie = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + std::string(arg));
        } else if (haveRom) {
            throw UsageError("only one ROM may be given");
        } else {
            options.rom = arg;
            haveRom = true;
        }
    }
    if (!haveRom) throw UsageError("no ROM given");
    if (!options.movie.empty() &&
        (!options.recordMovie.empty() || !options.loadState.empty() ||
         !options.input.Items().empty() || !options.input2.Items().empty() ||
         !options.input3.Items().empty() || !options.input4.Items().empty() ||
         !options.zapper.Empty() || !options.arkanoid.Empty())) {
        throw UsageError(
            "--movie brings its own input and start: no --input, --input2, --input3, --input4, "
            "--zapper, --arkanoid, --load-state or --record-movie with it");
    }
    return options;
}
