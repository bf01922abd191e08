# The runs behind the golden transcripts, shared by the test and by update_golden.sh.
# golden_runs DUOMATCH DIR writes play_seed_N.jsonl for seeds 1 to 10 and sim.txt into DIR.
golden_runs() {
  local duomatch=$1 dir=$2 seed pids=()
  for seed in $(seq 1 10); do
    "$duomatch" play --seed "$seed" --transcript "$dir/play_seed_$seed.jsonl" >/dev/null 2>&1 &
    pids+=($!)
  done
  # The sim's wall-clock figures differ from run to run, and parallel matches finish in
  # any order: keep the rest, sorted.
  "$duomatch" sim --matches 4 --seed 11 --moves 4 --jobs 4 2>/dev/null |
    sed -E 's/ wall [0-9.]+ s ratio [0-9.]+$//' | sort > "$dir/sim.txt" &
  pids+=($!)
  local pid failed=0
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  if [ "$failed" -ne 0 ]; then
    echo "FAIL: a golden run did not end normally" >&2
    return 1
  fi
}
