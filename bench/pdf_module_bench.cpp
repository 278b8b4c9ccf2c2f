// Every character of a 300-page PDF read through the PDF module's
// Ext_Read_Character, against the same pages' text taken from poppler
// directly (the floor). Prints the ratio.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <poppler-document.h>
#include <poppler-page.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/frame/ext_module.h"
#include "pdf_fixture.h"

namespace {

namespace ext = brev::engine::ext;

constexpr int kPages = 300;
std::string g_pdf;
void* g_module = nullptr;
ext::Ext_Open_Document_Function g_open = nullptr;
ext::Ext_Read_Character_Function g_read = nullptr;
ext::Ext_Close_Document_Function g_close = nullptr;

// Builds the fixture and fills the globals both benchmarks read: 300 pages of 40 lines, so 12,000
// lines of text. A module that does not load ends the process here, before anything is timed.
void Setup() {
  brev::vendral::testing::Fixture_Pdf pdf;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::string> lines;
    for (int l = 0; l < 40; ++l)
      lines.push_back("page " + std::to_string(p) + " line " + std::to_string(l) + " with some searchable words");
    pdf.pages.push_back(std::move(lines));
  }
  // The process id in the name keeps two runs at the same time from writing over each other's
  // file.
  g_pdf = (std::filesystem::temp_directory_path() / ("pdf_module_bench_" + std::to_string(getpid()) + ".pdf")).string();
  brev::vendral::testing::Write_Fixture_Pdf(g_pdf, pdf);
  // RTLD_NOW resolves the module's symbols here, so a missing one shows up as a load error and not
  // in the middle of a timed loop.
  g_module = dlopen(PDF_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (g_module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::exit(1);
  }
  g_open = reinterpret_cast<ext::Ext_Open_Document_Function>(dlsym(g_module, "Ext_Open_Document"));
  g_read = reinterpret_cast<ext::Ext_Read_Character_Function>(dlsym(g_module, "Ext_Read_Character"));
  g_close = reinterpret_cast<ext::Ext_Close_Document_Function>(dlsym(g_module, "Ext_Close_Document"));
}

void Read_Module(benchmark::State& state) {
  // The module takes the path with its length in the first byte: a 40-byte path becomes 41 bytes
  // starting with 0x28. The path must therefore stay within 255 bytes.
  std::string name(1, static_cast<char>(g_pdf.size()));
  name += g_pdf;
  std::int64_t characters = 0;
  for (auto _ : state) {
    const auto handle = static_cast<std::int16_t>(g_open(reinterpret_cast<const std::uint8_t*>(name.data())));
    // Zeroed anew for each pass; the loop below stops at 0x1A, which is not counted.
    ext::Reader_Position position{};
    while (g_read(handle, &position) != 0x1A) ++characters;
    g_close(handle);
  }
  state.SetItemsProcessed(characters);
}

void Read_Poppler(benchmark::State& state) {
  std::int64_t characters = 0;
  for (auto _ : state) {
    // Opened inside the timed loop because Read_Module also opens and closes the document on each
    // pass.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(g_pdf));
    for (int p = 0; p < document->pages(); ++p) {
      std::unique_ptr<poppler::page> page(document->create_page(p));
      for (const poppler::text_box& box : page->text_list()) {
        const poppler::byte_array text = box.text().to_utf8();
        // Counts UTF-8 bytes plus one for each box, so "page" adds 5.
        characters += static_cast<std::int64_t>(text.size()) + 1;
        benchmark::DoNotOptimize(text.data());
      }
    }
  }
  state.SetItemsProcessed(characters);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() {
    // A baseline left out by a filter reads as 0 here, which skips the division.
    if (times_["Read_Poppler"] > 0)
      std::printf("PDF text: module / poppler directly = %.2f\n", times_["Read_Module"] / times_["Read_Poppler"]);
  }

 private:
  std::map<std::string, double> times_;
};

// Both use the same unit, since the ratio divides times already scaled to it.
BENCHMARK(Read_Module)->Unit(benchmark::kMillisecond);
BENCHMARK(Read_Poppler)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  // The function pointers lead into the module, so it is unloaded only after the last run.
  dlclose(g_module);
  std::filesystem::remove(g_pdf);
  return 0;
}
