// The bytes that leave the program, message by message.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "external_midi_port.h"
#include "hit_notes.h"
#include "image_sink.h"
#include "sound_test_support.h"

namespace sound_test {
namespace {

using MidiOutputTest = SoundTest;

TEST_F(MidiOutputTest, StartUpSendsExactlyOneProgramChangeTo32WithVelocityByte100)
{
    OpenMidiOutput();
    EXPECT_EQ(Sent(), Messages{0x006420C0u});
    EXPECT_EQ(SoundState.ShortMessage, (std::array<std::uint8_t, 4>{0xC0, 0x20, 0x64, 0x00}));
    EXPECT_NE(SoundState.MidiOut, nullptr);
}

TEST_F(MidiOutputTest, EachKindOfMessageHasItsExactBytes)
{
    struct Case {
        const char* Behaviour;
        std::function<void()> Send;
        std::uint32_t Packed;
    };
    const Case cases[] = {
        {"note-on 60", [] { SendNoteOn(60); }, 0x00643C90u},
        {"note-off 60 carries 100, not 0", [] { SendNoteOff(60); }, 0x00643C80u},
        {"instrument 0",
         [] {
             SoundState.Instrument = 0;
             SendProgramChange();
         },
         0x006400C0u},
        {"instrument 127",
         [] {
             SoundState.Instrument = 127;
             SendProgramChange();
         },
         0x00647FC0u},
        {"the lowest computed note", [] { SendNoteOn(35); }, 0x00642390u},
        {"the highest computed note", [] { SendNoteOff(82); }, 0x00645280u},
        {"only the low 8 bits of a note number", [] { SendNoteOn(256 + 60); }, 0x00643C90u},
        {"a negative note number as its low 8 bits", [] { SendNoteOff(-1); }, 0x0064FF80u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        RestoreSoundStateAtLoad();
        OpenQuietly();
        c.Send();
        EXPECT_EQ(Sent(), Messages{c.Packed});
        // Between sends the buffer holds the last message sent.
        const std::uint32_t buffer = SoundState.ShortMessage[0] | SoundState.ShortMessage[1] << 8 |
                                     SoundState.ShortMessage[2] << 16 | std::uint32_t(SoundState.ShortMessage[3]) << 24;
        EXPECT_EQ(buffer, c.Packed);
    }
}

TEST_F(MidiOutputTest, SendsWriteOnlyStatusAndFirstDataByte)
{
    OpenQuietly();
    SoundState.ShortMessage[2] = 0x07;
    SoundState.ShortMessage[3] = 0x09;
    SendNoteOn(60);
    SendProgramChange();
    EXPECT_EQ(Sent(), (Messages{0x09073C90u, 0x090720C0u}));
    EXPECT_EQ(SoundState.ShortMessage[2], 0x07);
    EXPECT_EQ(SoundState.ShortMessage[3], 0x09);
}

TEST_F(MidiOutputTest, QuietSwitchesOffNotes0To99AscendingAndKeepsTheNoteMemory)
{
    OpenQuietly();
    SoundState.CurrentNote = 66;
    SoundState.LastNote = 50;
    AllNotesOff();
    const Messages sent = Sent();
    ASSERT_EQ(sent.size(), 100u);
    for (std::uint32_t note = 0; note < 100; ++note)
        EXPECT_EQ(sent[note], 0x00640080u | note << 8) << "message " << note;
    EXPECT_EQ(SoundState.CurrentNote, 66);
    EXPECT_EQ(SoundState.LastNote, 50);
}

TEST_F(MidiOutputTest, WithoutADeviceEverythingRunsOnSilently)
{
    struct Case {
        const char* Behaviour;
        std::function<std::unique_ptr<MidiPort>()> Factory;
    };
    const Case cases[] = {
        {"no device", [] { return std::unique_ptr<MidiPort>(); }},
        {"a device that fails to open", []() -> std::unique_ptr<MidiPort> { throw std::runtime_error("device busy"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        RestoreSoundStateAtLoad();
        RestoreStateAtLoad();
        SetMidiDevice(0, c.Factory);
        ASSERT_NO_THROW(OpenMidiOutput());
        EXPECT_EQ(SoundState.MidiOut, nullptr);
        // The buffer still goes through its motions.
        EXPECT_EQ(SoundState.ShortMessage, (std::array<std::uint8_t, 4>{0xC0, 0x20, 0x64, 0x00}));

        ChaosModel.MaxHits = 1000.0;
        ChaosModel.Cell(3, 7) = 10;
        SoundState.ScanRow = 7;
        SoundState.Probe = true;
        auto picture = std::make_unique<ImageSink>();
        ScanHost host{picture.get(), [] {}, [](std::int32_t) {}};
        ASSERT_NO_THROW(PlayScanRow(host));
        ASSERT_NO_THROW(SoundProbe(3, 7));
        ASSERT_NO_THROW(AllNotesOff());
        // The note memory moves exactly as with a device.
        EXPECT_EQ(SoundState.CurrentNote, 50);
        EXPECT_EQ(ChaosModel.ColorScheme, "Log Blue to Red");
    }
}

TEST_F(MidiOutputTest, ADeviceNumberWithoutAFactoryOpensNothing)
{
    MidiPort* port = reinterpret_cast<MidiPort*>(&port);
    MidiOutOpen(&port, 7);
    EXPECT_EQ(port, nullptr);
    MidiOutShortMsg(nullptr, 0x00643C90u);  // a send to no device is no error
}

TEST(MidiWireFormat, ProgramChangeTravelsAsTwoBytesAndNotesAsThree)
{
    struct Case {
        std::uint8_t Status;
        std::size_t Length;
    };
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
    if (const char* expected = std::getenv("CGE_EXPECT_MIDI_PORT")) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " is not listed";
    }
    EXPECT_EQ(OpenExternalMidiPort("no port is called this \x01"), nullptr);
    EXPECT_EQ(ExternalMidiPortFactory("no port is called this \x01")(), nullptr);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(OpenExternalMidiPort(name), nullptr);
    }
}

}  // namespace
}  // namespace sound_test
