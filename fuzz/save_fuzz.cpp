// The save reader on any bytes: a damaged save is refused with a
// GameDataReadError and nothing else; a save that reads is one the game may
// write again, so written and read back it is the same record.
#include "fuzz/fuzz_support.h"
#include "game/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    eng::log::Capture capture;
    GameData record;
    try {
        record = GameData::FromXmlString(fuzz::textOf(data, size));
    } catch (const GameDataReadError& e) {
        fuzz::requireOneLine(e.what(), "the reason a save is refused");
        return 0;
    }
    std::string written;
    try {
        written = record.ToXmlString();
    } catch (const std::exception& e) {
        fuzz::broken(std::string("a record read from a save cannot be written: ") + e.what());
    }
    GameData again;
    try {
        again = GameData::FromXmlString(written);
    } catch (const GameDataReadError& e) {
        fuzz::broken(std::string("the game's own save cannot be read back: ") + e.what());
    }
    fuzz::require(again == record, "a save written from a read record reads back as another record");
    fuzz::require(again.ToXmlString() == written, "the same record is written as two different saves");
    fuzz::requireOneLineEach(capture);
    return 0;
}
