import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// The actions under a comment: like, dislike, reply and, for a comment this
// user may delete, delete; wrapped onto more lines when narrow.
Flow {
    id: actions

    // The comment whose actions these are; null while its view has none.
    property CommentItemState comment: null

    spacing: 10

    VoteButton {
        objectName: "likeButton"
        icon: Icons.ThumbsUp
        label: actions.comment?.likesLabel ?? ""
        tooltip: "موافقم"
        active: actions.comment?.myVote === "like"
        enabledAction: !(actions.comment?.voting ?? true)
        onTapped: actions.comment.vote("like")
    }
    VoteButton {
        objectName: "dislikeButton"
        icon: Icons.ThumbsDown
        label: actions.comment?.dislikesLabel ?? ""
        tooltip: "مخالفم"
        active: actions.comment?.myVote === "dislike"
        enabledAction: !(actions.comment?.voting ?? true)
        onTapped: actions.comment.vote("dislike")
    }
    VoteButton {
        objectName: "replyButton"
        icon: Icons.Reply
        label: "پاسخ"
        onTapped: actions.comment.toggleReplying()
    }
    VoteButton {
        objectName: "deleteButton"
        visible: (actions.comment?.canDelete ?? false)
        icon: Icons.Trash
        label: "حذف"
        danger: true
        enabledAction: !(actions.comment?.removing ?? true)
        onTapped: actions.comment.remove()
    }
}
