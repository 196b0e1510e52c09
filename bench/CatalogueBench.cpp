// Cost of building the whole level catalogue, and of writing it as JSON.
#include <benchmark/benchmark.h>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueJson.h"
#include "platform/core/Application.h"

namespace {

void BM_BuildCatalogue(benchmark::State& state) {
    const platform::Application run;  // whose random source draws the backgrounds
    for (auto _ : state) {
        const topple::Catalogue catalogue;
        benchmark::DoNotOptimize(catalogue.stages().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildCatalogue);

void BM_CatalogueJson(benchmark::State& state) {
    const platform::Application run;
    const topple::Catalogue catalogue;
    for (auto _ : state) {
        nlohmann::json json = topple::catalogueJson(catalogue);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_CatalogueJson);

}  // namespace
