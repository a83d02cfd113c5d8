// Name-ordered lists.
#include "list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"

namespace {

// A list whose elements (made by add_to_list) are freed when the test ends.
struct ScopedList {
  list_stru *head = nullptr;
  ~ScopedList() {
    while (list_stru *item = head) {
      // The head moves on before the element is freed, since its next pointer cannot be read
      // afterwards. The data pointers refer to literals in these tests and are not freed.
      head = item->next;
      new_free(&item->name);
      new_free(&item);
    }
  }
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (list_stru *item = head; item; item = item->next)
      names.push_back(std::string(item->name) + "=" + static_cast<const char *>(item->d));
    return names;
  }
};

TEST(List, KeepsCaseInsensitiveOrderAndAdditionOrderAmongEquals) {
  ScopedList list;
  // B and b are equal, so b goes in behind B. The two bytes of the accented letter sort after the
  // ASCII letters.
  const char *adds[][2] = {{"B", "1"}, {"a", "2"}, {"C", "3"}, {"b", "4"}, {"\xC3\xA9", "5"}};
  for (auto &add : adds) add_to_list(&list.head, add[0], const_cast<char *>(add[1]));
  EXPECT_EQ(list.order(), (std::vector<std::string>{"a=2", "B=1", "b=4", "C=3", "\xC3\xA9=5"}));

  // Among equal names the first one is found, here B with "1".
  EXPECT_STREQ(static_cast<const char *>(find_in_list(list.head, "b")->d), "1");
  EXPECT_EQ(find_in_list(list.head, "d"), nullptr);

  list_stru *removed = remove_from_list(&list.head, "b");
  ASSERT_NE(removed, nullptr);
  EXPECT_STREQ(static_cast<const char *>(removed->d), "1");
  EXPECT_EQ(list.order(), (std::vector<std::string>{"a=2", "b=4", "C=3", "\xC3\xA9=5"}));
  // Removal only unlinks the element; name and element now belong to the caller, and the name has
  // to go first because it is reached through the element.
  new_free(&removed->name);
  new_free(&removed);
  EXPECT_EQ(remove_from_list(&list.head, "zz"), nullptr);
}

// find_in_list walks the whole list, so an element linked out of order is still found.
TEST(List, FindDoesNotStopOnOrder) {
  list_stru z{nullptr, const_cast<char *>("a"), nullptr};
  list_stru y{&z, const_cast<char *>("m"), nullptr};
  EXPECT_EQ(find_in_list(&y, "A"), &z);
}

TEST(List, RemoveItemByIdentity) {
  char first[] = "x", second[] = "x", other[] = "x";
  // These elements live on the stack, so removing one must unlink it without freeing anything.
  list_stru a{nullptr, first, nullptr}, b{nullptr, second, nullptr}, c{nullptr, other, nullptr};
  list_stru *head = nullptr, *elsewhere = nullptr;
  add_item_to_list(&head, &a);
  add_item_to_list(&head, &b);
  add_item_to_list(&elsewhere, &c);

  EXPECT_EQ(remove_item_from_list(&head, &c), nullptr);  // same name, another list
  EXPECT_EQ(head, &a);
  EXPECT_EQ(a.next, &b);
  // Both elements are named x, so a search by name would have taken a; the pointer decides.
  EXPECT_EQ(remove_item_from_list(&head, &b), &b);
  EXPECT_EQ(head, &a);
  EXPECT_EQ(a.next, nullptr);
  EXPECT_EQ(remove_item_from_list(&head, &a), &a);
  EXPECT_EQ(head, nullptr);
}

}  // namespace
