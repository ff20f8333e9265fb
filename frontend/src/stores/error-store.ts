// Every failure of this run of the page, in arrival order, for the notifications.

import { create } from 'zustand'

/** One failed call: the failure value as it came, what it was about, and when it arrived. */
export interface ListedFailure {
  error: unknown
  /** The path, snapshot or action the call was about; empty when there is nothing to name. */
  about: string
  /** Milliseconds since the epoch. */
  at: number
}

interface ErrorState {
  /** Failed calls of this run of the page, oldest first, until the user clears them. */
  currentBackendErrors: ListedFailure[]
  appendError: (error: unknown, about?: string) => void
  clearErrors: () => void
}

export const ErrorStore = create<ErrorState>()((set) => ({
  currentBackendErrors: [],
  appendError: (error, about = '') =>
    set((state) => ({ currentBackendErrors: [...state.currentBackendErrors, { error, about, at: Date.now() }] })),
  clearErrors: () => set({ currentBackendErrors: [] }),
}))
