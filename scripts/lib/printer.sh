# shellcheck shell=bash
# The printer of the printing tests: CUPS with its PDF driver, a queue of the run's own as its
# default printer, whose PDF files land in a fresh folder of the Wine user. The tests find that
# folder in LUMTEX_PDF_FOLDER; when the machine refuses the printer, they find the reason in
# LUMTEX_PDF_PRINTER_MISSING instead and skip.

# --- the printer --------------------------------------------------------------------------------
# Each run has a queue of its own, whose device names its own cups-pdf settings file, so that two
# runs on one machine never print into each other's folder and the machine's cups-pdf.conf stays
# as it is. The queue is the run's default printer through PRINTER and LPDEST, which CUPS clients
# (Qt's print dialog, Wine's printers) read before the machine's default.
readonly LUMTEX_PDF_QUEUE=lumtex-pdf-$$
readonly LUMTEX_PDF_SETTINGS=/etc/cups/cups-pdf-$LUMTEX_PDF_QUEUE.conf
# Held while a run starts or stops the scheduler or changes the queues.
readonly LUMTEX_PDF_LOCK=/tmp/lumtex-printer.lock
# The scheduler that a run started, which the last run to leave stops (a folder only root writes).
readonly LUMTEX_CUPSD_PID_FILE=/run/lumtex-cupsd.pid

# lpstat answers 0 either way: its words tell.
scheduler_runs() { [[ $(LC_ALL=C lpstat -r 2>/dev/null) == "scheduler is running" ]]; }

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# Runs a command while this run holds the printers' lock.
with_printer_lock() {
  local status=0
  exec {printer_lock}>>"$LUMTEX_PDF_LOCK"
  flock "$printer_lock"
  "$@" || status=$?
  exec {printer_lock}>&-
  return "$status"
}

# Starts the CUPS scheduler unless one runs already, and sets up the run's queue. Never fails: a
# refusal is told to the tests.
start_pdf_printer() {
  if ! with_printer_lock setup_pdf_printer; then
    say "No PDF printer for the tests: $LUMTEX_PDF_PRINTER_MISSING"
    export LUMTEX_PDF_PRINTER_MISSING
    return 0
  fi
  PRINTER=$LUMTEX_PDF_QUEUE LPDEST=$LUMTEX_PDF_QUEUE
  export LUMTEX_PDF_FOLDER PRINTER LPDEST
}

# Sets LUMTEX_PDF_FOLDER, or LUMTEX_PDF_PRINTER_MISSING and fails.
setup_pdf_printer() {
  missing() {
    LUMTEX_PDF_PRINTER_MISSING=$1
    return 1
  }
  if ! scheduler_runs; then
    local sudo=() cupsd _
    ((EUID == 0)) || sudo=(sudo)
    # It may outlive this run, for another run's queue.
    (
      close_run_locks
      exec "${sudo[@]}" cupsd -f
    ) >/dev/null 2>&1 &
    cupsd=$!
    echo "$cupsd" | as_root tee "$LUMTEX_CUPSD_PID_FILE" >/dev/null
    for _ in {1..100}; do
      scheduler_runs && break
      kill -0 "$cupsd" 2>/dev/null || missing "cupsd does not start" || return
      sleep 0.1
    done
    scheduler_runs || missing "the CUPS scheduler does not answer" || return
  fi
  LUMTEX_PDF_FOLDER=$(as_wine_user "$(test_prefix)" mktemp -d "${TMPDIR:-/tmp}/lumtex-pdf.XXXXXX")
  echo "Out $LUMTEX_PDF_FOLDER" | as_root tee "$LUMTEX_PDF_SETTINGS" >/dev/null
  as_root lpadmin -p "$LUMTEX_PDF_QUEUE" -v "cups-pdf:/$LUMTEX_PDF_QUEUE" -E \
    -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || missing "lpadmin refuses the queue"
}

# Removes the run's queue, its settings and its folder; the last run to leave stops the scheduler
# that a run started.
stop_pdf_printer() {
  [[ -n ${LUMTEX_PDF_FOLDER:-} ]] && rm -rf "$LUMTEX_PDF_FOLDER"
  with_printer_lock take_down_pdf_printer
}
take_down_pdf_printer() {
  if [[ -n ${LUMTEX_PDF_FOLDER:-} ]]; then
    as_root lpadmin -x "$LUMTEX_PDF_QUEUE" 2>/dev/null || true
    as_root rm -f "$LUMTEX_PDF_SETTINGS"
  fi
  [[ -f $LUMTEX_CUPSD_PID_FILE ]] || return 0
  LC_ALL=C lpstat -v 2>/dev/null | grep -q '^device for lumtex-pdf-' && return 0
  local cupsd
  cupsd=$(<"$LUMTEX_CUPSD_PID_FILE")
  # Only while that process is still the scheduler (or sudo running it): its id may be another's.
  [[ $(ps -o comm= -p "$cupsd") == @(cupsd|sudo) ]] && as_root kill "$cupsd" 2>/dev/null
  wait "$cupsd" 2>/dev/null || true # when this run started it
  as_root rm -f "$LUMTEX_CUPSD_PID_FILE"
}
