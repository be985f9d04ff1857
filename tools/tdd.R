# Reads a time-depth file (.tdd) of a Kovalin run into a year x depth table.
#
# A time-depth file holds three header lines (number of columns and the
# units, number of rows, compartment thickness in mm) and then one line per
# simulated year (or per simulated day in a daily file) with one value per
# compartment row, from the highest soil surface the run reaches down to the
# bottom of the profile. Rows above the surface in a year, and values that
# are absent, hold -999; they are read as NA.
#
# Base R only.
#   source("tools/tdd.R"); t <- read_tdd("pH(-logmolperl).tdd")
#   t$values        matrix: rows years (or days), columns depths (mm)
#   t$name, t$unit  the variable's name (as in the file name) and units text
#   t$depth_mm      depth of the middle of every row below the highest surface
# As a program: Rscript tools/tdd.R FILE.tdd [--csv]

read_tdd <- function(path) {
  lines <- readLines(path, warn = FALSE)
  if (length(lines) < 3) stop(path, ": fewer than the three header lines")
  m <- regmatches(lines[1], regexec("^\\s*([0-9]+) \\(ncols, no\\. compartments\\) UNITS=(.*)$",
                                    lines[1]))[[1]]
  if (length(m) == 0) stop(path, ", line 1: not a time-depth header")
  ncols <- as.integer(m[2])
  unit <- m[3]
  m2 <- regmatches(lines[2], regexec("^\\s*([0-9]+) \\(nrows, no\\. (years|days)\\)", lines[2]))[[1]]
  if (length(m2) == 0) stop(path, ", line 2: not a time-depth header")
  row_kind <- if (m2[3] == "years") "year" else "day"
  m3 <- regmatches(lines[3], regexec("^\\s*(\\S+) \\(colsize", lines[3]))[[1]]
  if (length(m3) == 0) stop(path, ", line 3: not a time-depth header")
  colsize <- as.numeric(m3[2])

  data <- lines[-(1:3)]
  values <- matrix(NA_real_, nrow = length(data), ncol = ncols)
  for (k in seq_along(data)) {
    tokens <- strsplit(trimws(data[k]), "[[:space:]]+")[[1]]
    if (length(tokens) != ncols)
      stop(path, ", line ", k + 3, ": ", length(tokens), " values, the header says ", ncols)
    v <- suppressWarnings(as.numeric(tokens))
    if (any(!is.finite(v))) stop(path, ", line ", k + 3, ": a value is not a finite number")
    v[v == -999] <- NA_real_
    values[k, ] <- v
  }
  depth_mm <- (seq_len(ncols) - 0.5) * colsize
  dimnames(values) <- list(as.character(seq_len(nrow(values))), format(depth_mm, trim = TRUE))
  names(dimnames(values)) <- c(row_kind, "depth_mm")

  stem <- sub("\\.tdd$", "", basename(path))
  year <- NA_integer_
  if (row_kind == "day" && grepl("^[0-9]+_", stem)) {
    year <- as.integer(sub("_.*$", "", stem))
    stem <- sub("^[0-9]+_", "", stem)
  }
  list(name = stem, unit = unit, colsize_mm = colsize, depth_mm = depth_mm,
       row_kind = row_kind, year = year, values = values)
}

# The table as CSV: two comment lines (name, unit), a header of depths in mm,
# then one line per year or day; NA where missing.
write_tdd_csv <- function(t, con = stdout()) {
  writeLines(c(paste0("# name: ", t$name), paste0("# unit: ", t$unit)), con)
  fmt <- function(x) ifelse(is.na(x), "NA", as.character(x))
  writeLines(paste(c(t$row_kind, fmt(t$depth_mm)), collapse = ","), con)
  for (k in seq_len(nrow(t$values)))
    writeLines(paste(c(as.character(k), fmt(t$values[k, ])), collapse = ","), con)
}

if (!interactive() && sys.nframe() == 0L) {
  args <- commandArgs(trailingOnly = TRUE)
  files <- args[args != "--csv"]
  if (length(files) != 1) {
    message("usage: Rscript tools/tdd.R FILE.tdd [--csv]")
    quit(status = 2)
  }
  t <- tryCatch(read_tdd(files[1]), error = function(e) {
    message("tdd.R: ", conditionMessage(e))
    quit(status = 1)
  })
  if ("--csv" %in% args) {
    write_tdd_csv(t)
  } else {
    cat(t$name, t$unit, "\n")
    cat(nrow(t$values), paste0(t$row_kind, "s x"), ncol(t$values), "rows of", t$colsize_mm, "mm\n")
    if (any(!is.na(t$values)))
      cat("values from", min(t$values, na.rm = TRUE), "to", max(t$values, na.rm = TRUE), "\n")
  }
}
