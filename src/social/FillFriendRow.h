#pragma once

// What a friend row of any list shows of its friend: the picture, the name, the chips and the ids its buttons send.
template <class Row, class Friend> void FillFriendRow(Row& row, const Friend& f) {
    if (row.PP)
        row.PP->LoadIMG(f.PP);
    if (row.Name)
        row.Name->text = f.U_Name;
    if (row.Chips)
        row.Chips->text = f.Chips;
    row.ID = f.ID;
    row.Unique_ID = f.Unique_ID;
    row.Socket_ID = f.Socket_Id;
    row.Room_ID = f.Room_ID;
}
