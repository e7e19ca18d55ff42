#!/bin/bash
# A few moves of three very different bundled games, played with the bundled qarnrc
# in the classic theme: FreeCell (tableau to tableau, a card to a free cell and back,
# an ace home, a refused move), Spider (a move of its own suit, turning up a card,
# the stock dealing a card onto every tableau pile, undo) and Golf (tableau cards
# and the stock's cards onto the single foundation, a refused card, undo).
. "$(dirname "$0")/lib.sh"

# Screen column of the layout column x in the classic theme (width 7, spacing 1,
# margin 1), plus 2 to click inside the card. The menu bar puts layout row 0 on
# screen row 2 and the tableau row (layout row 5) on screen row 7.
col() { echo $((1 + 8 * $1 + 2)); }

# cursor_in_column COL: the terminal cursor is in screen column COL.
cursor_in_column() { case $(qt_cursor) in "$1",*) return 0 ;; esac; return 1; }

# select X ROW: a left click on a card, waiting until it shows selected.
select_card() {
    qt_click_left "$(col "$1")" "$2"
    qt_poll "the card at column $1, row $2 selected" qt_row_reversed "$2"
}

# FreeCell, seed 1: tableau piles 0-7 at layout columns 0-7, cells 0-3, foundations 4-7.
qt_start -- "$QARN_BINARY" -c "$QARN_SOURCE_DIR/qarnrc" -s 1 freecell
qt_wait_row 24 "Score: 0"
qt_wait_cells 12 41 7 "┌9♦───┐"
qt_wait_cells 13 25 7 "┌10♣──┐"
# 9♦ onto 10♣: selected with a click, the cursor taken two piles left with the arrow
# key, and Enter moves the selection onto the pile under the cursor.
select_card 5 12
qt_send Left
qt_poll "the cursor in column 4" cursor_in_column 33
qt_send Left
qt_poll "the cursor in column 3" cursor_in_column 25
qt_send Enter
qt_wait_cells 14 25 7 "┌9♦───┐"
qt_wait_cells 11 41 7 "┌4♠───┐"
qt_pass "FreeCell: arrow keys and Enter move a card onto the next higher of the other colour"

# 8♠ has no foundation to go to: a second space on it sends it to the first free cell.
select_card 0 13
qt_send Space
qt_wait_cells 2 1 7 "┌8♠───┐"
qt_wait_cells 12 1 7 "┌A♠───┐"
# The ace under it goes home by a second click, to the first foundation.
select_card 0 12
qt_click_left "$(col 0)" 12
qt_wait_cells 2 33 7 "┌A♠───┐"
qt_wait_cells 11 1 7 "┌5♥───┐"
qt_wait_row 24 "Score: 10"
qt_pass "FreeCell: a second space sends a card to a free cell, a second click an ace home"

# The key 1 brings the card of the first cell onto the pile under the cursor: 8♠ on 9♦.
qt_click_left "$(col 3)" 14
qt_wait_cursor 25,14
qt_send 1
qt_wait_cells 15 25 7 "┌8♠───┐"
qt_wait_cells 2 1 7 "┌─────┐"
# 4♣ on 10♥ is refused: nothing moves and 4♣ stays selected. (The menu bar is drawn
# over the message line in every frame, so the message itself does not show.)
select_card 1 13
qt_click_right "$(col 2)" 13
qt_wait_cursor 17,13
qt_wait_still
qt_wait_cells 13 9 7 "┌4♣───┐"
qt_wait_cells 14 17 7 "│  ♥  │"
qt_row_reversed 13 || qt_fail "the refused card is no longer selected"
qt_pass "FreeCell: a cell's card comes back with its key, a wrong move is refused"
qt_send q
qt_wait_for "Quit?"
qt_send y
qt_expect_exit 0
qt_stop

# Spider, seed 1: tableau piles 0-9 at layout columns 0-9, the stock at layout
# column 0 of the top row, eight foundations at columns 2-9.
qt_start -- "$QARN_BINARY" -c "$QARN_SOURCE_DIR/qarnrc" -s 1 spider
qt_wait_row 24 "Score: 0"
qt_wait_cells 12 17 7 "┌3♠───┐"
qt_wait_cells 12 25 7 "┌2♠───┐"
# 2♠ onto 3♠; the card it lay on stays face down until a click turns it up.
select_card 3 12
qt_click_right "$(col 2)" 12
qt_wait_cells 13 17 7 "┌2♠───┐"
qt_wait_cells 11 25 7 "╔═════╗"
qt_click_left "$(col 3)" 11
qt_wait_cells 11 25 7 "┌K♦───┐"
qt_wait_row 24 "Score: 5"
qt_pass "Spider: a card onto any higher card, a face-down card turned up"

# The stock deals one card face up onto each of the ten piles, in table order.
qt_send s
qt_wait_cells 13 1 7 "┌Q♥───┐"
qt_wait_cells 12 25 7 "┌3♦───┐"
qt_wait_cells 14 17 7 "┌7♥───┐"
qt_wait_cells 12 73 7 "┌J♥───┐"
# One undo takes the whole deal back.
qt_send u
qt_wait_cells 12 1 7 "┌6♣───┐"
qt_wait_cells 11 73 7 "┌3♣───┐"
qt_wait_cells 11 25 7 "┌K♦───┐"
qt_pass "Spider: the stock deals a card onto every tableau pile, and undo takes them back"
qt_send q
qt_wait_for "Quit?"
qt_send y
qt_expect_exit 0
qt_stop

# Golf, seed 4: the stock at layout column 0 and the foundation at column 1 of the
# top row, seven tableau piles of five below.
qt_start -- "$QARN_BINARY" -c "$QARN_SOURCE_DIR/qarnrc" -s 4 golf
qt_wait_row 24 "Score: 0"
qt_wait_cells 2 9 7 "┌6♦───┐"
# 5♣ goes on 6♦, whatever the suit.
select_card 6 11
qt_click_right "$(col 1)" 2
qt_wait_cells 2 9 7 "┌5♣───┐"
qt_wait_cells 10 49 7 "┌2♥───┐"
# 8♠ does not go on 5♣: nothing moves.
select_card 0 11
qt_click_right "$(col 1)" 2
qt_wait_cursor 9,2
qt_wait_still
qt_wait_cells 11 1 7 "┌8♠───┐"
qt_wait_cells 2 9 7 "┌5♣───┐"
qt_pass "Golf: one rank up or down onto the foundation, another card refused"

# The stock deals its top card, 9♥, onto the foundation whatever lies there.
qt_send s
qt_wait_cells 2 9 7 "┌9♥───┐"
qt_send u
qt_wait_cells 2 9 7 "┌5♣───┐"
qt_pass "Golf: the stock deals onto the foundation, and undo takes it back"
qt_send q
qt_wait_for "Quit?"
qt_send y
qt_expect_exit 0
