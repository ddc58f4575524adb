#!/usr/bin/env bash
# Writes the sample region files beside this script: two made-up regions, Pacific coast (pacific/)
# and Atlantic shore (atlantic/), with name width 40 and CR LF line ends as a Windows lab keeps
# them. The data below are the sample; this script only lays them out in their columns.
set -euo pipefail
cd "$(dirname "$0")"

readonly W=40

fail() { echo "generate.sh: $*" >&2; exit 1; }

# A name must fit its column, or the numbers after it would move.
check_name() { [ "${#1}" -le "$W" ] || fail "name longer than $W characters: $1"; }

# write FILE HEADER FORMATTER: reads records (fields split by |) from standard input and writes
# the header line, the count line and one formatted line per record.
write() {
  local file=$1 header=$2 formatter=$3 lines=() line
  while IFS= read -r line; do
    [ -n "$line" ] && lines+=("$line")
  done
  {
    printf '%s\r\n' "$header"
    printf '%d\r\n' "${#lines[@]}"
    for line in "${lines[@]}"; do
      IFS='|' read -r -a f <<<"$line"
      "$formatter" "${f[@]}"
    done
  } >"$file"
}

# Name in columns 0-39, a blank, a number from column 41 (ending by 44), a blank, a second
# number from column 46: FISH.DAT (taxon, family) and TAX.DAT (family, catching method).
named_two() { check_name "$1"; printf '%-40s %4d %4d\r\n' "$1" "$2" "$3"; }
# Name in columns 0-39, a blank, the method number from column 41: CATCH.DAT.
named_one() { check_name "$1"; printf '%-40s %4d\r\n' "$1" "$2"; }
# Bone number from column 0 (ending by 3), the name from column 5: ANAT.DAT.
bone() { check_name "$2"; printf '%-4d %s\r\n' "$1" "$2"; }
# Site number from column 0, the 4-character code in columns 7-10, the name in 12-51 and the
# bag number right-aligned so that its last digit stands in column 59 (W + 19): BAG.DAT.
site() {
  [ "${#2}" -eq 4 ] || fail "site code must have 4 characters: $2"
  check_name "$3"
  printf '%-6d %s %-40s%8d\r\n' "$1" "$2" "$3" "$4"
}
# An entry line of BASE.DAT, as the program appends it.
entry() { printf '%.7s %5d %5d %5d %5d %5d %5ld\r\n' "$@"; }

# EQUIV.DAT from lines "S|number|code|name" (a space: number from column 0, the 7-character
# code from column 4, the name from column 12) and "L|number|name" (its contexts: number from
# column 0, name from column 4). Each space is followed by its count of contexts.
write_equiv() {
  local file=$1 header=$2 spaces=0 body="" pending="" layers="" nlayers=0 kind a b c text
  flush_space() {
    [ -n "$pending" ] || return 0
    printf -v text '%s%d\r\n%s' "$pending" "$nlayers" "$layers"
    body+=$text
    pending="" layers="" nlayers=0
  }
  while IFS='|' read -r kind a b c; do
    case "$kind" in
      S)
        flush_space
        [ "${#b}" -eq 7 ] || fail "space code must have 7 characters: $b"
        printf -v pending '%-4d%s %s\r\n' "$a" "$b" "$c"
        spaces=$((spaces + 1)) ;;
      L)
        check_name "$b"
        printf -v text '%-3d %s\r\n' "$a" "$b"
        layers+=$text
        nlayers=$((nlayers + 1)) ;;
      "") ;;
      *) fail "unknown EQUIV line kind: $kind" ;;
    esac
  done
  flush_space
  { printf '%s\r\n%d\r\n' "$header" "$spaces"; printf '%s' "$body"; } >"$file"
}

mkdir -p pacific atlantic

# ---------------------------------------------------------------- Pacific coast (PAC)
write pacific/PACCATCH.DAT "Catching methods - Pacific coast" named_one <<'EOF'
Line fishing (hook and line)|1
Netting|2
Trapping and weirs|3
Spearing and harpooning|4
Trolling|5
EOF

write pacific/PACTAX.DAT "Families - Pacific coast" named_two <<'EOF'
Squalidae|11|1
Rajidae|12|4
Chimaeridae|13|1
Acipenseridae|14|2
Clupeidae|21|2
Engraulidae|22|2
Salmonidae|31|3
Osmeridae|32|2
Gadidae|41|1
Merlucciidae|42|1
Batrachoididae|51|4
Atherinopsidae|52|2
Sebastidae|61|1
Anoplopomatidae|62|1
Hexagrammidae|63|1
Cottidae|64|1
Embiotocidae|71|2
Ammodytidae|72|2
Scombridae|73|5
Pleuronectidae|81|4
EOF

write pacific/PACFISH.DAT "Fish taxa - Pacific coast" named_two <<'EOF'
Squalus acanthias, spiny dogfish|101|11
Raja binoculata, big skate|111|12
Hydrolagus colliei, spotted ratfish|121|13
Acipenser transmontanus, white sturgeon|131|14
Clupea pallasii, Pacific herring|201|21
Sardinops sagax, Pacific sardine|202|21
Engraulis mordax, northern anchovy|211|22
Oncorhynchus sp., salmon|301|31
Oncorhynchus kisutch, coho salmon|302|31
Oncorhynchus tshawytscha, chinook salmon|303|31
Oncorhynchus keta, chum salmon|304|31
Oncorhynchus nerka, sockeye salmon|305|31
Oncorhynchus gorbuscha, pink salmon|306|31
Thaleichthys pacificus, eulachon|321|32
Gadus macrocephalus, Pacific cod|401|41
Gadus chalcogrammus, walleye pollock|402|41
Microgadus proximus, Pacific tomcod|403|41
Merluccius productus, Pacific hake|421|42
Porichthys notatus, plainfin midshipman|511|51
Atherinopsis californiensis, jacksmelt|521|52
Sebastes sp., rockfish|601|61
Anoplopoma fimbria, sablefish|621|62
Ophiodon elongatus, lingcod|631|63
Hexagrammos decagrammus, kelp greenling|632|63
Scorpaenichthys marmoratus, cabezon|641|64
Embiotoca lateralis, striped seaperch|711|71
Rhacochilus vacca, pile perch|712|71
Ammodytes personatus, Pacific sand lance|721|72
Thunnus alalunga, albacore|731|73
Hippoglossus stenolepis, Pacific halibut|811|81
Platichthys stellatus, starry flounder|812|81
Parophrys vetulus, English sole|813|81
EOF

write pacific/PACANAT.DAT "Anatomical elements - Pacific coast" bone <<'EOF'
1|Dentary
2|Premaxilla
3|Maxilla
4|Articular
5|Quadrate
6|Hyomandibular
7|Ceratohyal
8|Opercle
9|Preopercle
10|Cleithrum
11|Supracleithrum
12|Posttemporal
13|Basioccipital
14|Vomer
15|Parasphenoid
16|Otolith
17|Atlas (first vertebra)
18|Precaudal vertebra
19|Caudal vertebra
20|Ultimate vertebra
21|Fin spine
22|Scute
EOF

write_equiv pacific/PACEQUIV.DAT "Spaces and contexts - Pacific coast" <<'EOF'
S|1|OTPT-01|Trench A, north midden face
L|1|Shell midden, upper
L|2|Shell midden, lower
L|3|Hearth feature
S|2|OTPT-02|Trench B, house depression
L|1|Floor deposit
L|2|Roof collapse
L|3|Bench fill
L|4|Pit feature 1
S|3|OTPT-03|Test pit 3
L|1|Topsoil
L|2|Midden
S|4|KELP-01|Unit 1, beach terrace
L|1|Sand cap
L|2|Fish-bone lens
L|3|Basal gravel
S|5|KELP-02|Unit 2, rock shelter
L|1|Ash layer
L|2|Occupation floor
EOF

write pacific/PACBAG.DAT "Sites and bag numbers - Pacific coast" site <<'EOF'
1|OTPT|Otter Point|1235
2|KELP|Kelp Cove|88
EOF

{
  entry OTPT-01 1 1 1 3 401 1230
  entry OTPT-01 1 2 18 12 201 1231
  entry OTPT-02 2 1 10 1 302 1232
  entry OTPT-02 2 3 16 2 601 1233
  entry OTPT-02 2 3 19 7 201 1234
  entry KELP-01 4 2 8 1 811 85
  entry KELP-01 4 2 19 4 421 86
  entry KELP-02 5 1 1 2 631 87
} >pacific/PACBASE.DAT

# ---------------------------------------------------------------- Atlantic shore (ATL)
write atlantic/ATLCATCH.DAT "Catching methods - Atlantic shore" named_one <<'EOF'
Line fishing (hook and line)|1
Netting|2
Fish traps and weirs|3
Spearing|4
EOF

write atlantic/ATLTAX.DAT "Families - Atlantic shore" named_two <<'EOF'
Anguillidae|11|3
Clupeidae|21|2
Salmonidae|31|3
Gadidae|41|1
Lotidae|42|1
Moronidae|51|2
Labridae|61|1
Scombridae|71|2
Pleuronectidae|81|4
Scophthalmidae|82|4
EOF

write atlantic/ATLFISH.DAT "Fish taxa - Atlantic shore" named_two <<'EOF'
Anguilla anguilla, European eel|111|11
Clupea harengus, Atlantic herring|211|21
Salmo salar, Atlantic salmon|311|31
Salmo trutta, brown trout|312|31
Gadus morhua, Atlantic cod|411|41
Melanogrammus aeglefinus, haddock|412|41
Pollachius virens, saithe|413|41
Merlangius merlangus, whiting|414|41
Molva molva, ling|421|42
Dicentrarchus labrax, European seabass|511|51
Labrus bergylta, ballan wrasse|611|61
Scomber scombrus, Atlantic mackerel|711|71
Pleuronectes platessa, European plaice|811|81
Platichthys flesus, European flounder|812|81
Scophthalmus maximus, turbot|821|82
EOF

write atlantic/ATLANAT.DAT "Anatomical elements - Atlantic shore" bone <<'EOF'
1|Dentary
2|Premaxilla
3|Maxilla
4|Articular
5|Quadrate
8|Opercle
10|Cleithrum
16|Otolith
18|Precaudal vertebra
19|Caudal vertebra
21|Fin spine
EOF

write_equiv atlantic/ATLEQUIV.DAT "Spaces and contexts - Atlantic shore" <<'EOF'
S|1|DUNH-01|Trench 1, fish midden
L|1|Turf line
L|2|Midden, upper
L|3|Midden, lower
S|2|DUNH-02|Trench 2, hearth area
L|1|Ash spread
L|2|Hearth fill
S|3|SAND-01|Area A, shell mound
L|1|Shell layer
L|2|Old ground surface
EOF

write atlantic/ATLBAG.DAT "Sites and bag numbers - Atlantic shore" site <<'EOF'
1|DUNH|Dunhaven|412
2|SAND|Sandwick|57
EOF

{
  entry DUNH-01 1 2 18 6 411 409
  entry DUNH-01 1 3 16 1 211 410
  entry SAND-01 3 1 1 1 711 56
} >atlantic/ATLBASE.DAT

# ---------------------------------------------------------------- the profile
printf '%s\r\n' \
  "[Fishes]" \
  "Institution=Northmere University, Department of Archaeology" \
  "Laboratory=Laboratory of Coastal Archaeozoology" \
  "NameWidth=40" \
  "LastRegion=PAC" \
  "BagColour=255,255,0,0,0,127,0,0,63" \
  "LastSite=1" \
  "LastSpace=2" \
  "LastLayer=3" \
  "LastFish=302" \
  "LastBone=10" \
  "LastBones=1" \
  "" \
  "[Regions]" \
  "PAC=Pacific coast,pacific/" \
  "ATL=Atlantic shore,atlantic/" >BONARIX.RUV
