// RapidJSON against simdjson on the stored memo collection: decoding 1,000, 10,000 and 100,000
// memos into records with the same rules (every key required, unknown keys skipped, strict
// UUIDs), and writing them with RapidJSON's writer and with the writer the store uses (simdjson
// has no writer).

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "MemoCollection.hpp"
#include "Tallowmark/model/JsonReader.hpp"
#include "Tallowmark/model/MemoItem.hpp"

#ifdef TALLOWMARK_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

// Each benchmark builds its input once, before the timed loop: the JSON is always made by the
// store's own writer from the shared memo collection, and the writers start from those records.
// The decoders read that text back into MemoItem records, and the simdjson readers set one bit per
// required key they meet, so a record counts only once every bit is set. The three RapidJSON parse
// variants stop at the document and build no records. Every benchmark reports its throughput
// through SetBytesProcessed, so runs at 1,000, 10,000 and 100,000 memos can be compared per byte.
std::string collectionJson(std::size_t count) {
    return tallowmark::encodeMemoItems(benchdata::memoCollection(count));
}

// Only decodeMemoItems is timed: the JSON text is built once above the loop, so its cost stays out
// of the figure.
void BM_RapidJsonDecode(benchmark::State& state) {
    auto json = collectionJson(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto items = tallowmark::decodeMemoItems(json);
        if (!items)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(items->data());
    }
    // Throughput counts the input text once per iteration: for example, 20 iterations over
    // 6,000,000 bytes of JSON report 120,000,000 bytes processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// Parsing alone, into a document, with RapidJSON's own number conversion (full precision,
// recursive or iterative) and with the store's reader (depth limit, standard-library numbers).
template <unsigned Flags>
void BM_RapidJsonParse(benchmark::State& state) {
    auto json = collectionJson(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // ParseInsitu decodes strings inside the buffer it is given and so overwrites it. A fresh
        // copy is made each round so every parse sees the original text, and the copy's cost is
        // part of the timing.
        std::string buffer = json;
        rapidjson::Document document;
        // Flags, the template argument, is the only difference between the two registrations
        // below. On an error the loop only reports it.
        document.ParseInsitu<Flags>(buffer.data());
        if (document.HasParseError())
            state.SkipWithError("parse failed");
        // Size() of the top-level array is passed to DoNotOptimize so the parse cannot be dropped
        // as unused.
        benchmark::DoNotOptimize(document.Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_StoreReaderParse(benchmark::State& state) {
    auto json = collectionJson(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The text is copied each round, as in BM_RapidJsonParse, so the store's reader and
        // RapidJSON's own parse are measured on the same work.
        std::string buffer = json;
        rapidjson::Document document;
        if (!tallowmark::json::parseDocument(buffer, document))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// Full-precision number conversion with RapidJSON's default recursive descent.
BENCHMARK(BM_RapidJsonParse<rapidjson::kParseFullPrecisionFlag>)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// kParseIterativeFlag makes RapidJSON parse with its own explicit stack instead of recursion.
// Every other setting matches the registration above.
BENCHMARK(BM_RapidJsonParse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreReaderParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The records are built once. Only encodeMemoItems and the string it returns are timed.
void BM_OwnWriterEncode(benchmark::State& state) {
    auto items = benchdata::memoCollection(static_cast<std::size_t>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        auto json = tallowmark::encodeMemoItems(items);
        size = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    // size holds the last iteration's output length. Every iteration encodes the same records, so
    // all of them produce that same length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// RapidJSON's own writer on the same records, for comparison with the writer the store uses.
template <typename W>
void rapidText(W& w, const std::string& text) {
    // The length is passed explicitly, so RapidJSON writes exactly text.size() bytes without
    // measuring the string itself.
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Keys are written in a fixed order, under the same names the simdjson readers below require. Ids
// are written as UUID strings and dates as their raw sinceReferenceDate doubles.
template <typename W>
void rapidMemo(W& w, const tallowmark::MemoItem& m) {
    // Wraps Key so each field below reads as a key followed by its value.
    auto key = [&](const char* k) { w.Key(k); };
    // Writes a list of strings as a JSON array of strings, the form readTexts accepts.
    auto texts = [&](const std::vector<std::string>& list) {
        w.StartArray();
        for (const auto& t : list)
            rapidText(w, t);
        w.EndArray();
    };
    w.StartObject();
    key("id");
    rapidText(w, m.id.uuidString());
    key("type");
    rapidText(w, m.type);
    key("text");
    rapidText(w, m.text);
    key("image");
    texts(m.image);
    key("fileName");
    rapidText(w, m.fileName);
    key("createDate");
    w.Double(m.createDate.sinceReferenceDate);
    key("backgroundColor");
    rapidText(w, m.backgroundColor);
    key("isFavourite");
    w.Bool(m.isFavourite);
    key("tag");
    texts(m.tag);
    key("folderID");
    rapidText(w, m.folderID);
    key("latitude");
    rapidText(w, m.latitude);
    key("longitude");
    rapidText(w, m.longitude);
    key("address");
    rapidText(w, m.address);
    key("todoList");
    w.StartArray();
    for (const auto& t : m.todoList) {
        w.StartObject();
        key("id");
        rapidText(w, t.id.uuidString());
        key("title");
        rapidText(w, t.title);
        key("isCheck");
        w.Bool(t.isCheck);
        key("text");
        rapidText(w, t.text);
        w.EndObject();
    }
    w.EndArray();
    key("editCheck");
    w.Bool(m.editCheck);
    key("remindDate");
    w.Double(m.remindDate.sinceReferenceDate);
    key("remindRepeate");
    // Written as an integer, since the readers take remindRepeate with get_int64 and would reject
    // a floating-point value.
    w.Int64(m.remindRepeate);
    key("dateStr");
    rapidText(w, m.dateStr);
    w.EndObject();
}

void BM_RapidJsonWriterEncode(benchmark::State& state) {
    auto items = benchdata::memoCollection(static_cast<std::size_t>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        // The buffer starts with 768 bytes of capacity per memo, so 1,000 memos reserve 768,000
        // bytes and the buffer seldom has to grow while writing.
        rapidjson::StringBuffer buffer(nullptr, items.size() * 768);
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartArray();
        for (const auto& m : items)
            rapidMemo(w, m);
        w.EndArray();
        // The result is copied into a std::string, so this writer, like encodeMemoItems, ends with
        // its text in a std::string.
        std::string json(buffer.GetString(), buffer.GetSize());
        size = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

BENCHMARK(BM_RapidJsonWriterEncode)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

#ifdef TALLOWMARK_HAVE_SIMDJSON

using simdjson::ondemand::object;
using simdjson::ondemand::value;

// get() returns a nonzero error code on failure, hence the tests without negation. The view points
// into the parser's memory, so it is copied into out.
bool readText(value v, std::string& out) {
    std::string_view s;
    if (v.get_string().get(s))
        return false;
    out.assign(s);
    return true;
}

// out is cleared first, then filled string by string. The first non-string element fails the whole
// list.
bool readTexts(value v, std::vector<std::string>& out) {
    simdjson::ondemand::array array;
    if (v.get_array().get(array))
        return false;
    out.clear();
    for (auto element : array) {
        std::string_view s;
        if (element.get_string().get(s))
            return false;
        out.emplace_back(s);
    }
    return true;
}

// Strict: Uuid::parse must accept the string, and on failure out keeps its old value.
bool readUuid(value v, foundation::Uuid& out) {
    std::string_view s;
    if (v.get_string().get(s))
        return false;
    auto uuid = foundation::Uuid::parse(s);
    if (!uuid)
        return false;
    out = *uuid;
    return true;
}

// The error code is inverted, so true means a double was read into the date.
bool readDate(value v, foundation::Date& out) {
    return !v.get_double().get(out.sinceReferenceDate);
}

// seen collects 1, 2, 4 and 8 for id, title, isCheck and text. Keys outside these four set no bit;
// their values are left unread and skipped as iteration moves on. A row missing text ends with
// seen at 7, not 15, and is rejected.
bool readTodo(object o, tallowmark::TodoItem& t) {
    unsigned seen = 0;
    for (auto field : o) {
        std::string_view key;
        if (field.unescaped_key().get(key))
            return false;
        value v = field.value();
        bool ok = true;
        if (key == "id")
            ok = readUuid(v, t.id), seen |= 1;
        else if (key == "title")
            ok = readText(v, t.title), seen |= 2;
        else if (key == "isCheck")
            ok = !v.get_bool().get(t.isCheck), seen |= 4;
        else if (key == "text")
            ok = readText(v, t.text), seen |= 8;
        if (!ok)
            return false;
    }
    return seen == 15;
}

// Works like readTodo, with 18 required keys numbered 0 to 17.
bool readMemo(object o, tallowmark::MemoItem& m) {
    std::uint32_t seen = 0;
    for (auto field : o) {
        std::string_view key;
        if (field.unescaped_key().get(key))
            return false;
        value v = field.value();
        bool ok = true;
        // Stays -1 for unknown keys, so they are skipped without marking any bit.
        int bit = -1;
        if (key == "id")
            bit = 0, ok = readUuid(v, m.id);
        else if (key == "type")
            bit = 1, ok = readText(v, m.type);
        else if (key == "text")
            bit = 2, ok = readText(v, m.text);
        else if (key == "image")
            bit = 3, ok = readTexts(v, m.image);
        else if (key == "fileName")
            bit = 4, ok = readText(v, m.fileName);
        else if (key == "createDate")
            bit = 5, ok = readDate(v, m.createDate);
        else if (key == "backgroundColor")
            bit = 6, ok = readText(v, m.backgroundColor);
        else if (key == "isFavourite")
            bit = 7, ok = !v.get_bool().get(m.isFavourite);
        else if (key == "tag")
            bit = 8, ok = readTexts(v, m.tag);
        else if (key == "folderID")
            bit = 9, ok = readText(v, m.folderID);
        else if (key == "latitude")
            bit = 10, ok = readText(v, m.latitude);
        else if (key == "longitude")
            bit = 11, ok = readText(v, m.longitude);
        else if (key == "address")
            bit = 12, ok = readText(v, m.address);
        else if (key == "todoList") {
            bit = 13;
            simdjson::ondemand::array rows;
            ok = !v.get_array().get(rows);
            m.todoList.clear();
            for (auto row : rows) {
                object ro;
                if (!ok || row.get_object().get(ro) || !readTodo(ro, m.todoList.emplace_back())) {
                    ok = false;
                    break;
                }
            }
        } else if (key == "editCheck")
            bit = 14, ok = !v.get_bool().get(m.editCheck);
        else if (key == "remindDate")
            bit = 15, ok = readDate(v, m.remindDate);
        else if (key == "remindRepeate")
            bit = 16, ok = !v.get_int64().get(m.remindRepeate);
        else if (key == "dateStr")
            bit = 17, ok = readText(v, m.dateStr);
        if (!ok)
            return false;
        if (bit >= 0)
            seen |= 1u << bit;
    }
    // (1u << 18) - 1 is 262,143, all 18 bits set, so a single missing key fails the memo.
    return seen == (1u << 18) - 1;
}

void BM_SimdjsonDecode(benchmark::State& state) {
    auto json = collectionJson(static_cast<std::size_t>(state.range(0)));
    // padded_string copies the text with the extra trailing bytes simdjson reads past the end.
    // This happens once, outside the timing.
    simdjson::padded_string padded(json);
    // One parser is reused across iterations, so its internal buffers are allocated only in the
    // first round.
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        std::vector<tallowmark::MemoItem> items;
        // On-demand parsing is lazy: most errors surface only as the get calls below walk the
        // document.
        auto document = parser.iterate(padded);
        simdjson::ondemand::array array;
        if (document.get_array().get(array))
            state.SkipWithError("not an array");
        for (auto element : array) {
            object o;
            // The record is created in the vector first and readMemo fills it in place.
            if (element.get_object().get(o) || !readMemo(o, items.emplace_back())) {
                state.SkipWithError("decode failed");
                break;
            }
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// The DOM form validates the whole document, as the store needs, and a parser made per decode
// holds no memory between loads.
bool readDomMemo(simdjson::dom::object o, tallowmark::MemoItem& m) {
    // Same 18-bit scheme as readMemo, here over the fully parsed DOM.
    std::uint32_t seen = 0;
    auto text = [](simdjson::dom::element v, std::string& out) {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        out.assign(s);
        return true;
    };
    auto texts = [&](simdjson::dom::element v, std::vector<std::string>& out) {
        simdjson::dom::array array;
        if (v.get_array().get(array))
            return false;
        out.clear();
        for (auto e : array) {
            if (!text(e, out.emplace_back()))
                return false;
        }
        return true;
    };
    // As with readUuid, out changes only when the string parses as a UUID.
    auto uuid = [](simdjson::dom::element v, foundation::Uuid& out) {
        std::string_view s;
        if (v.get_string().get(s))
            return false;
        auto parsed = foundation::Uuid::parse(s);
        if (parsed)
            out = *parsed;
        return parsed.has_value();
    };
    // Iterating a DOM object yields each key together with its element, and unknown keys simply
    // fall through every test.
    for (auto [key, v] : o) {
        bool ok = true;
        int bit = -1;
        if (key == "id")
            bit = 0, ok = uuid(v, m.id);
        else if (key == "type")
            bit = 1, ok = text(v, m.type);
        else if (key == "text")
            bit = 2, ok = text(v, m.text);
        else if (key == "image")
            bit = 3, ok = texts(v, m.image);
        else if (key == "fileName")
            bit = 4, ok = text(v, m.fileName);
        else if (key == "createDate")
            bit = 5, ok = !v.get_double().get(m.createDate.sinceReferenceDate);
        else if (key == "backgroundColor")
            bit = 6, ok = text(v, m.backgroundColor);
        else if (key == "isFavourite")
            bit = 7, ok = !v.get_bool().get(m.isFavourite);
        else if (key == "tag")
            bit = 8, ok = texts(v, m.tag);
        else if (key == "folderID")
            bit = 9, ok = text(v, m.folderID);
        else if (key == "latitude")
            bit = 10, ok = text(v, m.latitude);
        else if (key == "longitude")
            bit = 11, ok = text(v, m.longitude);
        else if (key == "address")
            bit = 12, ok = text(v, m.address);
        else if (key == "todoList") {
            bit = 13;
            simdjson::dom::array rows;
            ok = !v.get_array().get(rows);
            m.todoList.clear();
            for (auto row : rows) {
                // Once a row has failed, no further rows are read.
                if (!ok)
                    break;
                simdjson::dom::object ro;
                auto& t = m.todoList.emplace_back();
                unsigned rowSeen = 0;
                ok = !row.get_object().get(ro);
                for (auto [rk, rv] : ro) {
                    if (!ok)
                        break;
                    if (rk == "id")
                        rowSeen |= 1, ok = uuid(rv, t.id);
                    else if (rk == "title")
                        rowSeen |= 2, ok = text(rv, t.title);
                    else if (rk == "isCheck")
                        rowSeen |= 4, ok = !rv.get_bool().get(t.isCheck);
                    else if (rk == "text")
                        rowSeen |= 8, ok = text(rv, t.text);
                }
                // A row counts only when all four of its keys were seen. Otherwise ok is false,
                // and the memo fails at the check below.
                ok = ok && rowSeen == 15;
            }
        } else if (key == "editCheck")
            bit = 14, ok = !v.get_bool().get(m.editCheck);
        else if (key == "remindDate")
            bit = 15, ok = !v.get_double().get(m.remindDate.sinceReferenceDate);
        else if (key == "remindRepeate")
            bit = 16, ok = !v.get_int64().get(m.remindRepeate);
        else if (key == "dateStr")
            bit = 17, ok = text(v, m.dateStr);
        if (!ok)
            return false;
        if (bit >= 0)
            seen |= 1u << bit;
    }
    return seen == (1u << 18) - 1;
}

void BM_SimdjsonDomDecodeFreshParser(benchmark::State& state) {
    auto json = collectionJson(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // A parser made inside the loop means its allocation and setup are timed in every round.
        simdjson::dom::parser parser;
        simdjson::dom::array array;
        if (parser.parse(json).get_array().get(array))
            state.SkipWithError("not an array");
        std::vector<tallowmark::MemoItem> items;
        // The DOM already knows how many elements the array has, so the vector is sized once and
        // never grows.
        items.reserve(array.size());
        for (auto element : array) {
            simdjson::dom::object o;
            if (element.get_object().get(o) || !readDomMemo(o, items.emplace_back())) {
                state.SkipWithError("decode failed");
                break;
            }
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// Registered only when simdjson is available.
BENCHMARK(BM_SimdjsonDomDecodeFreshParser)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonDecode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#endif

// These registrations come after the simdjson ones, so these two benchmarks are listed last in the
// output.
BENCHMARK(BM_RapidJsonDecode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnWriterEncode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN supplies main, which reads the benchmark flags and runs every benchmark
// registered above.
BENCHMARK_MAIN();
