// The benchmark program's entry point. Run as usual it prints Google Benchmark's console report;
// with --rows it prints one line per benchmark instead, for run-benchmarks.sh to build its table:
//
//   <name> TAB <figure> TAB <unit>
//
// The figure is the median over repetitions (the single run when there are none) of the
// counter ns_per_op when the benchmark sets one, else of the real time per iteration in ns;
// every other counter adds a line "<name>:<counter>".
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

class RowReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate ? run.aggregate_name != "median" : run.repetitions > 1) {
                continue;
            }
            // The benchmark's name and arguments, without the iteration and repetition settings.
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.error_occurred) {
                std::cout << name << "\tERROR\t" << run.error_message << "\n";
                m_failed = true;
                continue;
            }
            auto perOp = run.counters.find("ns_per_op");
            const double ns = perOp != run.counters.end()
                                  ? perOp->second.value
                                  : run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::cout << name << "\t" << ns << "\tns\n";
            for (const auto& [counter, value] : run.counters) {
                if (counter != "ns_per_op") {
                    std::cout << name << ":" << counter << "\t" << value.value << "\t-\n";
                }
            }
        }
        std::cout.flush();
    }

    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    bool rows = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--rows") == 0) {
            rows = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }
    try {
        if (rows) {
            RowReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            return reporter.Failed() ? 1 : 0;
        }
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::cerr << "benchmark failed: " << error.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
