// The bytes that leave the program, message by message.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "external_midi_port.h"
#include "hit_notes.h"
#include "sound_system.h"
#include "sound_test_support.h"

namespace sound_test {
namespace {

using MidiOutputTest = SoundTest;

// A recording device in place of the output start-up opens.
MidiPortFactory RecordingInto(RecordingMidiPort*& recorder)
{
    // The lambda keeps a reference to the caller's pointer and fills it in only when the sound
    // system calls the factory during Open, so the pointer must outlive that call. Ownership of
    // the port passes to the sound system, and the recorder stays a borrowed view of it.
    return [&recorder] {
        auto port = std::make_unique<RecordingMidiPort>();
        recorder = port.get();
        return std::unique_ptr<MidiPort>(std::move(port));
    };
}

TEST_F(MidiOutputTest, StartUpSendsExactlyOneProgramChangeTo32WithVelocityByte100)
{
    SoundSystem sound;
    RecordingMidiPort* recorder = nullptr;
    sound.OpenInstead(RecordingInto(recorder));
    sound.Open();
    // Asserted rather than expected, because a null recorder means Open never called the factory
    // and the next lines would dereference null.
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(sound.Port(), recorder);
    NoteVoice startUp{&sound.Wire()};
    SendProgramChange(startUp, SoundSettings{});
    // The word is packed low byte first: status 0xC0 (program change on channel 0), then 0x20 for
    // program 32, then 0x64, which is velocity 100 in the top byte even though a program change
    // uses only two bytes.
    EXPECT_EQ(recorder->Packed(), Messages{0x006420C0u});
}

TEST_F(MidiOutputTest, EachKindOfMessageHasItsExactBytes)
{
    struct Case {
        const char* Behaviour;
        std::function<void(NoteVoice&, SoundSettings&)> Send;
        std::uint32_t Packed;
    };
    const Case cases[] = {
        {"note-on 60", [](NoteVoice& v, SoundSettings&) { SendNoteOn(v, 60); }, 0x00643C90u},
        {"note-off 60 carries 100, not 0", [](NoteVoice& v, SoundSettings&) { SendNoteOff(v, 60); }, 0x00643C80u},
        {"instrument 0",
         [](NoteVoice& v, SoundSettings& s) {
             s.Instrument = 0;
             SendProgramChange(v, s);
         },
         0x006400C0u},
        {"instrument 127",
         [](NoteVoice& v, SoundSettings& s) {
             s.Instrument = 127;
             SendProgramChange(v, s);
         },
         0x00647FC0u},
        {"the lowest computed note", [](NoteVoice& v, SoundSettings&) { SendNoteOn(v, 35); }, 0x00642390u},
        {"the highest computed note", [](NoteVoice& v, SoundSettings&) { SendNoteOff(v, 82); }, 0x00645280u},
        {"only the low 8 bits of a note number", [](NoteVoice& v, SoundSettings&) { SendNoteOn(v, 256 + 60); },
         0x00643C90u},
        {"a negative note number as its low 8 bits", [](NoteVoice& v, SoundSettings&) { SendNoteOff(v, -1); },
         0x0064FF80u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        // Resetting the settings and clearing the record before each case keeps one case's
        // instrument or messages from leaking into the next.
        settings = SoundSettings{};
        ForgetSent();
        // Example: note 35 is 0x23, so its note-on packs as 0x00642390. A note of 316 keeps only
        // its low byte 0x3C, and -1 keeps 0xFF.
        c.Send(voice, settings);
        EXPECT_EQ(Sent(), Messages{c.Packed});
    }
}

TEST_F(MidiOutputTest, AnotherPortKeepsTheVelocityByteOfTheOpenedWire)
{
    SendNoteOn(voice, 60);
    RecordingMidiPort other;
    // Later messages follow the new port, but the velocity byte 100 set up when the wire was
    // opened goes with them.
    wire.SetPort(&other);
    SendNoteOff(voice, 60);
    SendProgramChange(voice, settings);
    EXPECT_EQ(Sent(), NoteOn(60));
    EXPECT_EQ(other.Packed(), NoteOff(60) + ProgramChange(32));
}

TEST_F(MidiOutputTest, QuietSwitchesOffNotes0To99AscendingAndKeepsTheNoteMemory)
{
    voice.CurrentNote = 66;
    voice.LastNote = 50;
    AllNotesOff(voice, settings.Pitch);
    const Messages sent = Sent();
    // Message n carries note n in its second byte with status 0x80 and velocity 100; for example,
    // message 60 is 0x00643C80.
    ASSERT_EQ(sent.size(), 100u);
    for (std::uint32_t note = 0; note < 100; ++note)
        EXPECT_EQ(sent[note], 0x00640080u | note << 8) << "message " << note;
    // Silencing every note leaves CurrentNote and LastNote as they were.
    EXPECT_EQ(voice.CurrentNote, 66);
    EXPECT_EQ(voice.LastNote, 50);
}

TEST_F(MidiOutputTest, WithoutADeviceEverythingRunsOnSilently)
{
    struct Case {
        const char* Behaviour;
        MidiPortFactory Factory;
    };
    const Case cases[] = {
        {"no device", [] { return std::unique_ptr<MidiPort>(); }},
        {"a device that fails to open", []() -> std::unique_ptr<MidiPort> { throw std::runtime_error("device busy"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        SoundSystem sound;
        sound.OpenInstead(c.Factory);
        // Both an empty factory result and a factory that throws must leave Open quiet and Port
        // null.
        ASSERT_NO_THROW(sound.Open());
        EXPECT_EQ(sound.Port(), nullptr);

        auto silentModel = std::make_unique<TChaosModel>();
        silentModel->MaxHits = 1000.0;
        silentModel->Cell(3, 7) = 10;
        SoundSettings silentSettings;
        silentSettings.Probe = true;
        NoteVoice silent{&sound.Wire()};
        std::int32_t ended = 0;
        // Each of these calls goes through a wire with no port, and none of them may throw.
        ASSERT_NO_THROW(ended = PlayRowToTheEnd(silent, silentSettings, *silentModel, 7));
        EXPECT_EQ(ended, 1);
        ASSERT_NO_THROW(SoundProbe(silent, silentSettings, *silentModel, 3, 7));
        ASSERT_NO_THROW(AllNotesOff(silent, silentSettings.Pitch));
        // The note memory moves exactly as with a device.
        EXPECT_EQ(silent.CurrentNote, 50);
    }
    // The send function is called with a null port directly, and it must return without any
    // effect.
    MidiOutShortMsg(nullptr, 0x00643C90u);  // a send to no device is no error
}

TEST(MidiWireFormat, ProgramChangeTravelsAsTwoBytesAndNotesAsThree)
{
    struct Case {
        std::uint8_t Status;
        std::size_t Length;
    };
    // Status 0x80–0xBF and 0xE0–0xEF take three bytes, and 0xC0–0xDF take two. System messages
    // from 0xF0 up and data bytes below 0x80 get length 0, which marks them as not sendable as
    // short messages.
    const Case cases[] = {
        {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB0, 3}, {0xC0, 2}, {0xCF, 2},
        {0xD0, 2}, {0xE0, 3}, {0xF0, 0}, {0xFF, 0}, {0x7F, 0}, {0x00, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortMessageLength(c.Status), c.Length) << "status " << int(c.Status);
}

// A plain test run has no MIDI system, so the loop below meets no port; the JACK test of the MIDI
// switches (tests/ui/midi_ports_test.sh) runs this again with a port of its own on its own
// server, named in CGE_EXPECT_MIDI_PORT, which must then be listed and open.
TEST(ExternalMidiPorts, ANameNoPortHasOpensNothingAndEveryListedPortOpens)
{
    const std::vector<std::string> names = ListMidiOutputPorts();
    // The check runs only when the variable is set, so an ordinary run without the JACK server
    // still passes.
    if (const char* expected = std::getenv("CGE_EXPECT_MIDI_PORT")) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " is not listed";
    }
    // A name that no port carries yields null both when opened directly and when opened through
    // the factory.
    EXPECT_EQ(OpenExternalMidiPort("no port is called this \x01"), nullptr);
    EXPECT_EQ(ExternalMidiPortFactory("no port is called this \x01")(), nullptr);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Every listed name must open, so on a machine with no MIDI system the list is empty and
        // the loop runs zero times.
        EXPECT_NE(OpenExternalMidiPort(name), nullptr);
    }
}

}  // namespace
}  // namespace sound_test
