# The deal and the screen that the terminal tests expect, rebuilt here without the
# program's code: the generator (state * 1103515245 + 12345 mod 2^32, bits 16-30),
# the random insertion shuffle, the dealing of the fixture game "mini" and its
# drawing in the fixture theme "plain" (cards 5 x 3, spacing 1 and 1, margins 1 and
# 1, corner labels). Sourced after lib.sh.

RAND_STATE=1
RAND=0
qt_srand() { RAND_STATE=$(($1 & 0xFFFF)); }
qt_rand() {
    RAND_STATE=$(((RAND_STATE * 1103515245 + 12345) & 0xFFFFFFFF))
    RAND=$(((RAND_STATE >> 16) & 0x7FFF))
}

# The generator's check values, so that a wrong re-implementation fails loudly.
qt_check_generator() {
    local got="" i
    qt_srand 1
    for i in 1 2 3 4 5; do
        qt_rand
        got="$got $RAND"
    done
    [ "$got" = " 16838 5758 10113 17515 31051" ] || qt_fail "generator check: $got"
}

# qt_shuffled_deck SEED: DECK := the 52 cards as "rank/suit" in shuffled order.
# Suit codes: heart 2, diamond 10, spade 4, club 12; unshuffled order is hearts,
# diamonds, spades, clubs, each ace to king.
qt_shuffled_deck() {
    local cards=() suit rank i r
    for suit in 2 10 4 12; do
        for rank in 1 2 3 4 5 6 7 8 9 10 11 12 13; do
            cards+=("$rank/$suit")
        done
    done
    qt_srand "$1"
    DECK=("${cards[0]}")
    for ((i = 1; i < ${#cards[@]}; i++)); do
        qt_rand
        r=$((RAND % (${#DECK[@]} + 1)))
        DECK=("${DECK[@]:0:r}" "${cards[i]}" "${DECK[@]:r}")
    done
}

RANK_LABELS=("" A 2 3 4 5 6 7 8 9 10 J Q K)
qt_glyph() {
    case $1 in
    2) GLYPH="♥" ;;
    10) GLYPH="♦" ;;
    4) GLYPH="♠" ;;
    12) GLYPH="♣" ;;
    *) GLYPH="" ;;
    esac
}

# The screen model: SCREEN_ROWS rows of SCREEN_COLS cells.
qt_screen_init() {
    SCREEN_COLS=$1
    SCREEN_ROWS=$2
    local blank i
    blank=$(printf '%*s' "$SCREEN_COLS" '')
    SCREEN=()
    for ((i = 0; i < SCREEN_ROWS; i++)); do SCREEN+=("$blank"); done
}

# qt_put ROW COL TEXT: writes over the cells; nothing wraps at the right edge.
qt_put() {
    local row=$1 col=$2 text=$3 line
    [ "$row" -ge 0 ] && [ "$row" -lt "$SCREEN_ROWS" ] || return 0
    text=${text:0:$((SCREEN_COLS - col))}
    line=${SCREEN[row]}
    SCREEN[row]="${line:0:col}$text${line:col+${#text}}"
}

# qt_screen_write FILE: the model as capture-pane prints it (trailing blanks cut).
qt_screen_write() {
    local i line
    : >"$1"
    for ((i = 0; i < SCREEN_ROWS; i++)); do
        line=${SCREEN[i]}
        line=${line%"${line##*[! ]}"}
        printf '%s\n' "$line" >>"$1"
    done
}

# The theme "plain".
CARD_W=5 CARD_H=3 X_SPACING=1 Y_SPACING=1 X_MARGIN=1 Y_MARGIN=1

# qt_face ROW COL WHOLE TOP MIDDLE BOTTOM
qt_face() {
    qt_put "$1" "$2" "$4"
    [ "$3" = 1 ] || return 0
    qt_put $(($1 + 1)) "$2" "$5"
    qt_put $(($1 + 2)) "$2" "$6"
}

# qt_card ROW COL WHOLE CARD FACEUP: a card "rank/suit", or "p/rank" for the
# placeholder of a pile whose first rank is that rank.
qt_card() {
    local row=$1 col=$2 whole=$3 rank=${4%/*} suit=${4#*/} up=$5 label
    if [ "$rank" = p ]; then
        qt_face "$row" "$col" "$whole" "[   ]" "[   ]" "[   ]"
        [ "$suit" -gt 0 ] && qt_put "$row" $((col + 1)) "${RANK_LABELS[suit]}"
        return 0
    fi
    if [ "$up" = 0 ]; then
        qt_face "$row" "$col" "$whole" "░░░░░" "░░░░░" "░░░░░"
        return 0
    fi
    qt_face "$row" "$col" "$whole" "┌───┐" "│   │" "└───┘"
    label=${RANK_LABELS[rank]}
    qt_glyph "$suit"
    if [ "$whole" = 1 ]; then
        local right="$GLYPH$label"
        qt_put $((row + CARD_H - 1)) $((col + CARD_W - 1 - ${#right})) "$right"
    fi
    qt_put "$row" $((col + 1)) "$label$GLYPH"
}

# Screen position of layout column X and layout row R.
qt_col() { echo $(($1 * (CARD_W + X_SPACING) + X_MARGIN)); }
qt_row() { echo $(($1 + Y_MARGIN)); }

# qt_expected_mini SEED COLS ROWS FILE: the first screen of the game "mini" dealt
# from SEED, with the status row (the score, and the title and seed at its right),
# written to FILE.
qt_expected_mini() {
    local seed=$1 next=0 i j row col tableau_row
    qt_shuffled_deck "$seed"
    qt_screen_init "$2" "$3"
    # Five tableau piles at layout row 1, dealt 1 to 5 cards, only the top one up.
    tableau_row=$((1 * (CARD_H + Y_SPACING)))
    for ((i = 0; i < 5; i++)); do
        col=$(qt_col "$i")
        for ((j = 0; j <= i; j++)); do
            row=$(qt_row $((tableau_row + j)))
            if [ "$j" -lt "$i" ]; then
                qt_card "$row" "$col" 0 "${DECK[next]}" 0
            else
                qt_card "$row" "$col" 1 "${DECK[next]}" 1
            fi
            next=$((next + 1))
        done
    done
    # Four foundations, empty, starting with the ace.
    for ((i = 2; i < 6; i++)); do
        qt_card "$(qt_row 0)" "$(qt_col "$i")" 1 "p/1" 1
    done
    # The stock holds the rest and shows a back; the waste is empty.
    [ "$next" -lt 52 ] && qt_card "$(qt_row 0)" "$(qt_col 0)" 1 "${DECK[51]}" 0
    qt_card "$(qt_row 0)" "$(qt_col 1)" 1 "p/0" 1
    qt_put $(($3 - 1)) 0 "Score: 0"
    local status="Mini Klondike  #$seed"
    qt_put $(($3 - 1)) $(($2 - ${#status})) "$status"
    qt_screen_write "$4"
}
