! Language of the message catalogue languages/message_<ll>.k (ru, en)
language=ru
