// Person records shared by every card on the page; a record's picture also serves the avatars.
import { api } from "./bridge/api";
import type { Person } from "./bridge/types";
import { cacheKey, FreshCache } from "./fresh-cache";
import { storePhoto } from "./picture-cache";

const people = new FreshCache<Person | null>();

export const subscribePeople = people.subscribe;
export const peopleVersion = people.version;

// Undefined while nothing is known; null when the service knows no such person.
export function cachedPerson(me: string, address: string): Person | null | undefined {
  return people.value(cacheKey(me, address));
}

export function ensurePerson(me: string, address: string, now: number = Date.now()): Promise<Person | null> {
  const load = async () => {
    const person = (await api.Person(address)) ?? null;
    if (person?.avatar) storePhoto(me, address, person.avatar);
    return person;
  };
  return people.ensure(cacheKey(me, address), load, now);
}

export function resetPersonCache() {
  people.clear();
}
