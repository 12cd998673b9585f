#!/usr/bin/env bash
# Prepares a first start of every species module for the current user: the
# data folder (BELLYPRINT_DATA, default ~/BellyprintData) with one folder per
# module for its pattern database and its animal table, and the module
# settings in ~/.Bellyprint/CmnData, which store the table with the
# text-table connector. Settings and tables that exist are left alone.
# Usage: prepare.sh <program folder>
set -euo pipefail

BIN="$1"
DATA="${BELLYPRINT_DATA:-$HOME/BellyprintData}"
CMN="$HOME/.Bellyprint/CmnData"
MODULES=(KM SA RU GU LZ)

# A path as XML text and as the replacement of a sed substitution.
sed_text() { printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/[\\|&]/\\&/g'; }

mkdir -p "$CMN"
for module in "${MODULES[@]}"; do
  folder="$DATA/$module"
  table="$folder/animals.txt"
  mkdir -p "$folder"
  if [ ! -f "$CMN/$module.xml" ]; then
    # Written aside and renamed, so that a broken run leaves no half file.
    sed -e "s|<Datafile></Datafile>|<Datafile>$(sed_text "$folder/$module.db")</Datafile>|" \
        -e "s|<File>USECOMMON</File>|<File>$(sed_text "$table")</File>|" \
        -e "s|<DBConnector>[^<]*</DBConnector>|<DBConnector>Flatstore.dll</DBConnector>|" \
        "$BIN/defaultxml/$module.xml" > "$CMN/$module.xml.new"
    mv "$CMN/$module.xml.new" "$CMN/$module.xml"
  fi
  # A new table holds the header of the three columns the connector needs;
  # the analysis plugins add theirs with the first stored photograph.
  if [ ! -e "$table" ]; then
    printf 'Bildname\tTiername\tMusterdatei\n' > "$table.new"
    mv "$table.new" "$table"
  fi
done
