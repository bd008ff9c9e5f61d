# shellcheck shell=bash
# The printer of the printing tests: CUPS with its PDF driver, a queue "PDF" set as the default
# printer, whose PDF files land in a fresh folder of the Wine user. The tests find that folder in
# LUMTEX_PDF_FOLDER; when the machine refuses the printer, they find the reason in
# LUMTEX_PDF_PRINTER_MISSING instead and skip.

# --- the printer --------------------------------------------------------------------------------
# The queue's device names its own cups-pdf settings file, cups-pdf-lumtex.conf, so the machine's
# cups-pdf.conf stays as it is.
readonly LUMTEX_PDF_QUEUE=PDF
readonly LUMTEX_PDF_SETTINGS=/etc/cups/cups-pdf-lumtex.conf

# lpstat answers 0 either way: its words tell.
scheduler_runs() { [[ $(LC_ALL=C lpstat -r 2>/dev/null) == "scheduler is running" ]]; }

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# Starts the CUPS scheduler unless one runs already (stop_pdf_printer ends only the one started
# here) and sets up the queue. Never fails: a refusal is told to the tests.
start_pdf_printer() {
  if ! setup_pdf_printer; then
    say "No PDF printer for the tests: $LUMTEX_PDF_PRINTER_MISSING"
    export LUMTEX_PDF_PRINTER_MISSING
    return 0
  fi
  export LUMTEX_PDF_FOLDER
}

# Sets LUMTEX_PDF_FOLDER, or LUMTEX_PDF_PRINTER_MISSING and fails.
setup_pdf_printer() {
  missing() {
    LUMTEX_PDF_PRINTER_MISSING=$1
    return 1
  }
  if ! scheduler_runs; then
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" cupsd -f >/dev/null 2>&1 &
    LUMTEX_CUPSD_PID=$!
    local _
    for _ in {1..100}; do
      scheduler_runs && break
      kill -0 "$LUMTEX_CUPSD_PID" 2>/dev/null || missing "cupsd does not start" || return
      sleep 0.1
    done
    scheduler_runs || missing "the CUPS scheduler does not answer" || return
  fi
  LUMTEX_PDF_FOLDER=$(as_wine_user "$(test_prefix)" mktemp -d "${TMPDIR:-/tmp}/lumtex-pdf.XXXXXX")
  echo "Out $LUMTEX_PDF_FOLDER" | as_root tee "$LUMTEX_PDF_SETTINGS" >/dev/null
  as_root lpadmin -p "$LUMTEX_PDF_QUEUE" -v cups-pdf:/lumtex -E \
    -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || missing "lpadmin refuses the queue" || return
  as_root lpadmin -d "$LUMTEX_PDF_QUEUE" || missing "lpadmin refuses the default printer"
}

stop_pdf_printer() {
  [[ -n ${LUMTEX_PDF_FOLDER:-} ]] && rm -rf "$LUMTEX_PDF_FOLDER"
  [[ -n ${LUMTEX_CUPSD_PID:-} ]] || return 0
  as_root kill "$LUMTEX_CUPSD_PID" 2>/dev/null || true
  wait "$LUMTEX_CUPSD_PID" 2>/dev/null || true
}
